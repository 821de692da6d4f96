// The fonts a graph is painted with: the screen's and the printout's.

#include "app/graph/graph_painter.h"

#include <gtest/gtest.h>

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QTextItem>

#include "project/desktop.h"
#include "results/graph_model.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

// A paint device that keeps the font of every text drawn on it.
class TTextRecorder : public QPaintDevice {
 public:
  // Filled by the engine's drawTextItem, one entry per text item in paint order; the test checks
  // only how many arrive and their families.
  std::vector<QFont> Fonts;

  // Declared const by QPaintDevice, which is why engine_ is mutable; every QPainter opened on this
  // device paints through this one engine.
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  // Fixed metrics make a 400 by 300 device at 96 dots per inch with depth 32, so the graph is laid
  // out as on a plain screen; any metric not listed answers 1.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return 400;
      case PdmHeight: return 300;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      // The scaled ratio is the ratio, 1, times Qt's fixed scale, so it agrees with
      // PdmDevicePixelRatio.
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 1;
    }
  }

 private:
  // Keeps text only: every other drawing call is accepted and dropped, and begin and end always
  // succeed, so painting on this device never fails.
  class TEngine : public QPaintEngine {
   public:
    explicit TEngine(TTextRecorder& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    // item.font() is the font the painter resolved for this text, which is what the family check
    // compares.
    void drawTextItem(const QPointF&, const QTextItem& item) override { owner_.Fonts.push_back(item.font()); }
    Type type() const override { return User; }

   private:
    TTextRecorder& owner_;
  };
  mutable TEngine engine_{*this};
};

TEST(GraphPainter, ScreenInArialPaperInCourierNew) {
  test::App();
  project::TPlotWindow w;
  w.Settings.XPos = 0.5L, w.Settings.XDiv = 0.1L, w.Settings.XDivCount = 10;
  w.Settings.YPos = 0.5L, w.Settings.YDiv = 0.1L, w.Settings.YDivCount = 10;
  results::TGraphModel m(w);
  m.W = 400, m.H = 260;
  TGraphLegend legend;
  legend.Labels = {"Out:V", "In:V"};
  const struct {
    const char* name;
    TGraphPalette palette;
    QString family;
  } cases[] = {{"screen", TGraphPalette::Screen(), QStringLiteral("Arial")},
               {"printer", TGraphPalette::Printer(), QStringLiteral("Courier New")}};
  // A fresh recorder per palette keeps the two runs' fonts apart, and the inner scope ends the
  // painter before the checks.
  for (const auto& c : cases) {
    TTextRecorder device;
    {
      QPainter p(&device);
      PaintGraph(p, m, {}, legend, c.palette);
    }
    // More than two texts must arrive, so the family check covers the scale labels and both legend
    // entries rather than one stray text.
    ASSERT_GT(device.Fonts.size(), 2u) << c.name << ": scale labels and legend";
    for (const QFont& f : device.Fonts) EXPECT_EQ(f.family(), c.family) << c.name;
  }
  // Where Courier New is missing, paper still gets a monospaced font.
  EXPECT_EQ(GraphFont(false, true).styleHint(), QFont::TypeWriter);
}

}  // namespace
}  // namespace nodra::app
