// Pictures of one symbol class: every class the symbol buttons show loads
// from the standard library and paints lines without texts; fitting a
// rectangle into a picture.

#include "project/symbol_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/engine_hooks.h"
#include "ntl/user_interface.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::project {
namespace {

// Each name is loaded from the one library file through hooks whose user interface only records
// messages, and a failed load prints its error code and token. Each loaded picture is fitted into
// a 32 by 32 view and painted into a recorder, and the recorded calls are then counted by their
// prefix.
TEST(SymbolPicture, EverySymbolButtonClassPaintsItsShapeWithoutTexts) {
  TRecordingUserInterface ui;
  engine::TEngineCompileHooks hooks{{}, ui};
  schematic::InstallGraphicHooks(hooks);
  const std::vector<std::string> files{std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl"};
  for (const char* name : {"R", "C", "L", "D", "VSin", "ISin", "Ground", "Voltage", "BJTn", "BJTp", "OpAmp",
                           "OpAmpLim", "NOT", "AND", "NAND", "OR", "NOR", "XOR", "NXOR"}) {
    SCOPED_TRACE(name);
    TSymbolPicture picture(hooks, files, name);
    ASSERT_TRUE(picture.Loaded()) << picture.Error().Code << " " << picture.Error().Token;
    const schematic::TRect box = picture.Bounds();
    ASSERT_FALSE(box.IsEmpty());
    // A margin of 0.1 and at most 50 pixels per unit; the fit's Div and centre go into the view
    // unchanged.
    const TPictureFit fit = FitPicture(box, 32, 32, 0.1L, 50);
    schematic::TRecordingView view;
    view.W = view.H = 32;
    view.Div = fit.Div;
    view.CentreX = fit.XPos;
    view.CentreY = fit.YPos;
    picture.Paint(view);
    int lines = 0, texts = 0;
    for (const std::string& call : view.Recorder.Calls) {
      // rfind with position 0 matches only at the start, so calls beginning with line, arc or rect
      // all count as drawn shape.
      lines += call.rfind("line", 0) == 0 || call.rfind("arc", 0) == 0 || call.rfind("rect", 0) == 0;
      texts += call.rfind("text", 0) == 0;
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(texts, 0);
  }
  // A name that is not in the library still constructs, but reports a failed error and empty
  // bounds.
  TSymbolPicture missing(hooks, files, "NoSuchSymbol");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_TRUE(missing.Error().Failed());
  EXPECT_TRUE(missing.Bounds().IsEmpty());
}

// Div is units per pixel. The box -2…2 spans 4 units over 40 pixels, so Div is 0.1. A margin of
// 0.5 adds half of the 2-unit box on each side, which gives 4 units and 0.1 again. The 0.2-wide
// box would need 0.005, but the cap of 50 pixels per unit raises Div to 1/50 = 0.02. The centre is
// the box's middle, (1, 4) for 0…2 by 0…8.
TEST(SymbolPicture, FitKeepsTheShapeWholeAndCentred) {
  struct TCase {
    schematic::TRect Box;
    int W, H;
    Extended Margin, MaxPixels;
    Extended Div, X, Y;
  };
  const TCase cases[] = {
      {schematic::TRect::Of(-2, -1, 2, 1), 40, 40, 0, 100, 0.1L, 0, 0},      // width decides
      {schematic::TRect::Of(0, 0, 2, 8), 40, 40, 0, 100, 0.2L, 1, 4},        // height decides
      {schematic::TRect::Of(-1, -1, 1, 1), 40, 40, 0.5L, 100, 0.1L, 0, 0},   // a margin of half on each side
      {schematic::TRect::Of(-0.1L, 0, 0.1L, 0), 40, 40, 0, 50, 0.02L, 0, 0},  // no more than 50 pixels per unit
  };
  for (const TCase& c : cases) {
    const TPictureFit fit = FitPicture(c.Box, c.W, c.H, c.Margin, c.MaxPixels);
    EXPECT_NEAR(double(fit.Div), double(c.Div), 1e-12);
    EXPECT_NEAR(double(fit.XPos), double(c.X), 1e-12);
    EXPECT_NEAR(double(fit.YPos), double(c.Y), 1e-12);
  }
}

}  // namespace
}  // namespace nodra::project
