// The program's schematic clipboard: copying the selection as NTL text,
// graphic and model side by side, and pasting it through the placement.

#include "schematic/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/property_list.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/undo_buffer.h"
#include "schematic_test_support.h"

namespace nodra::schematic {
namespace {

// The graphic symbol R and the model R share their class name. The model gives each R element
// nodes A and B and a resistance that defaults to 1k.
constexpr const char* kClasses =
    "graphic R = Symbol { obj L1 = Line { X1 = -1; X2 = 1; }; obj A = Pin { X = -1; }; obj B = Pin { X = 1; }; };\n"
    "model R = { node A, B; float R = 1k; };\n";

// Compiles the graphic Main into a test drawing and the model Main from a temporary file. It then
// links both, together with an undo buffer, to the drawing.
struct TProject {
  testing::TTestDrawing t;
  std::unique_ptr<ntl::TPropertyList> model = std::make_unique<ntl::TPropertyList>();
  ntl::TDefaultCompileHooks hooks;
  TUndoBuffer undo;

  TProject(const std::string& graphicMain, const std::string& modelMain)
      : t(std::string(kClasses) + "graphic Main = {\n" + graphicMain + "\n};\n"), undo(t.drawing) {
    // The process id in the file name keeps test processes that run at the same time from writing
    // the same file.
    auto file = std::filesystem::temp_directory_path() / ("nodra_n_clip_" + std::to_string(::getpid()) + ".ntl");
    std::ofstream(file, std::ios::binary) << std::string(kClasses) + "model Main = {\n" + modelMain + "\n};\n";
    ntl::SetHooks(*model, &hooks);
    ntl::Prescan(*model, file.string(), true);
    ntl::TStringList stack;
    // Each step runs only while no error is recorded, so Error holds the first failure for the
    // assertions.
    if (model->Error.Code == 0) ntl::LoadClass(*model, "Main", 1, stack);
    if (model->Error.Code == 0) ntl::ApplyClass(*model, "Main", 1);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing.
    std::filesystem::remove(file, ec);
    t.drawing.ModelMain = model.get();
    t.drawing.SetUndoSink(&undo);
  }
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  // The lines are joined with single spaces and no leading space, so an empty list gives an empty
  // string.
  for (const std::string& l : lines) out += (out.empty() ? "" : " ") + l;
  return out;
}

// Records each placer call as one line of text, so Paste can be checked in call order.
struct TPlacer : IElementPlacer {
  std::vector<std::string> Calls;
  void CancelOperation() override { Calls.push_back("cancel"); }
  void PlaceElement(const std::string& graphicClass, const std::string& modelClass,
                    const std::vector<std::string>& graphicText, const std::vector<std::string>& modelText,
                    const std::string& wantedName) override {
    Calls.push_back(wantedName + ": " + graphicClass + " [" + Joined(graphicText) + "] " + modelClass + " [" +
                    Joined(modelText) + "]");
  }
};

TEST(GrClipboard, CopiesGraphicAndModelSideBySideAndPastesThemInPairs) {
  TProject p("obj W1 = Wire { X1 = 1; X2 = 4; }; obj R1 = R { ActX = 5; Angle = 90; }; obj R2 = R { };",
             "obj R1 = R { R = 4.7k; }; obj R2 = R { };");
  ASSERT_EQ(p.t.compiled.error.Code, 0) << p.t.compiled.error.Token;
  ASSERT_EQ(p.model->Error.Code, 0) << p.model->Error.Token;
  // W1 and R1 are selected and R2 is not, so R2 must not reach the clipboard.
  p.t.drawing.Select(p.t.drawing.FindEntry("W1"));
  p.t.drawing.Select(p.t.drawing.FindEntry("R1"));
  auto* symbol = p.t.Get<TGrObject>("R1");
  // The pin position is recorded before copying, to check that Copy leaves the placed geometry as
  // it was.
  Extended pinY = p.t.Get<TGrPin>("R1.A")->Y;

  TGrClipboard clipboard;
  ASSERT_TRUE(clipboard.Copy(p.t.drawing, &p.undo));
  ASSERT_EQ(clipboard.Objects.size(), 3u) << "a wire has no model element";
  std::vector<std::string> kinds;
  for (const auto& o : clipboard.Objects) kinds.push_back(o->InstanceName + " " + o->ClassName + " " + std::to_string(o->Kind));
  // Kind 2 marks a graphic entry and kind 1 a model entry: the wire has only the graphic entry,
  // while R1 has both, graphic first.
  EXPECT_EQ(kinds, (std::vector<std::string>{"W1 Wire 2", "R1 R 2", "R1 R 1"}));
  std::string symbolText = Joined(clipboard.Objects[1]->Text);
  EXPECT_NE(symbolText.find("ActX = 5"), std::string::npos) << symbolText;
  EXPECT_NE(symbolText.find("Angle = 90"), std::string::npos) << symbolText;
  // The copied symbol text holds the instance settings, such as ActX and Angle, but not the parts
  // its class defines.
  EXPECT_EQ(symbolText.find("L1"), std::string::npos) << "the parts are as the class has them: " << symbolText;
  EXPECT_NE(Joined(clipboard.Objects[2]->Text).find("4.7k"), std::string::npos) << Joined(clipboard.Objects[2]->Text);
  EXPECT_TRUE(p.undo.Commands.empty()) << "copying records nothing";
  EXPECT_EQ(p.t.Get<TGrPin>("R1.A")->Y, pinY) << "the symbol is back in its placed geometry";
  EXPECT_TRUE(p.undo.Enabled);
  EXPECT_EQ(symbol->P.Angle, 90);

  TPlacer placer;
  // Paste first cancels the current operation, then places each graphic entry together with the
  // model entry of the same name.
  clipboard.Paste(placer);
  ASSERT_EQ(placer.Calls.size(), 3u);
  EXPECT_EQ(placer.Calls[0], "cancel");
  EXPECT_EQ(placer.Calls[1].rfind("W1: Wire [", 0), 0u) << placer.Calls[1];
  // The wire has no model class, so an empty class name sits between the two spaces before its
  // empty model text.
  EXPECT_NE(placer.Calls[1].find("]  []"), std::string::npos) << "no model: " << placer.Calls[1];
  EXPECT_EQ(placer.Calls[2].rfind("R1: R [", 0), 0u) << placer.Calls[2];
  EXPECT_NE(placer.Calls[2].find("] R ["), std::string::npos) << placer.Calls[2];

  // A new copy replaces the old one; an empty selection empties the clipboard.
  p.t.drawing.ClearSelection();
  // Copying an empty selection still succeeds, and it replaces the old contents with nothing.
  ASSERT_TRUE(clipboard.Copy(p.t.drawing, &p.undo));
  EXPECT_TRUE(clipboard.Objects.empty());
  EXPECT_EQ(&GrClipboard(), &GrClipboard()) << "one clipboard for the program";
}

}  // namespace
}  // namespace nodra::schematic
