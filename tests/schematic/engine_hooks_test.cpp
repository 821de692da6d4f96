// The schematic side plugged into the engine's compile hooks, as the
// program compiles a project in graphics mode.

#include <gtest/gtest.h>

#include "engine/engine_hooks.h"
#include "ntl/user_interface.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/graphic_factory.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

// After InstallGraphicHooks, names asked for with kind 2 give drawables; the test expects a kind 1
// request for the same class to give none. Containers made for kind 2 are drawables too.
TEST(EngineHooks, GraphicClassesBecomeDrawables) {
  TRecordingUserInterface ui;
  engine::TEngineCompileHooks hooks({}, ui);
  InstallGraphicHooks(hooks);
  EXPECT_NE(dynamic_cast<TGrWire*>(hooks.CreateBuiltIn("wire", 2).get()), nullptr);
  EXPECT_EQ(hooks.CreateBuiltIn("Line", 1), nullptr) << "model classes never get drawables";
  EXPECT_TRUE(hooks.IsBuiltIn("Symbol", 2));
  EXPECT_NE(dynamic_cast<TGraphElement*>(hooks.CreateContainer(2).get()), nullptr);

  // Box is a Symbol holding a line. B1 sets ActY 3, so after Expand the test expects that line's
  // Y2 to read 3. The unnamed container G holds W, which is found by the dotted path "G.W".
  testing::TCompiledGraphic c(
      "graphic Box = Symbol { obj L = Line { X2 = 1; }; };\n"
      "graphic Main = { obj L1 = Line { X1 = 2; }; obj B1 = Box { ActY = 3; }; obj G = { obj W = Wire { }; }; };",
      "Main", &hooks);
  ASSERT_EQ(c.error.Code, 0) << c.error.Token;
  TDrawing drawing;
  drawing.SetElements(std::move(c.root));
  drawing.Expand();
  EXPECT_EQ(dynamic_cast<TGrLine*>(drawing.FindElement("L1"))->X1, 2);
  EXPECT_EQ(dynamic_cast<TGrLine*>(drawing.FindElement("B1.L"))->Y2, 3);
  EXPECT_NE(dynamic_cast<TGrObject*>(drawing.FindElement("B1")), nullptr);
  EXPECT_NE(dynamic_cast<TGrWire*>(drawing.FindElement("G.W")), nullptr);
}

}  // namespace
}  // namespace nodra::schematic
