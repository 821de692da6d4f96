#pragma once
// TQtCanvas: the drawing surface of the schematic windows over a QPainter on
// an off-screen image. Colour indexes go through the colour table; XOR pens
// draw the background colour XOR the pen colour, so drawing twice restores
// the image. Every primitive reports the pixels it touched, so the window
// repaints only those.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <functional>
#include <memory>

#include "schematic/canvas.h"

namespace nodra::app {

// The colour of an index in the program's colour table.
QColor ProgramColor(int index);

class TQtCanvas : public schematic::ICanvas {
 public:
  explicit TQtCanvas(QImage& image);
  ~TQtCanvas() override;

  void SetPen(const schematic::TPen& pen) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Pixel(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2, int fillColor) override;
  void Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) override;
  void Disc(int x1, int y1, int x2, int y2, int fillColor) override;
  void Text(int x, int y, const std::string& text, const schematic::TFontSpec& font, bool vertical) override;
  schematic::TTextExtent TextExtent(const std::string& text, const schematic::TFontSpec& font) override;

  // Fills the image with a colour index.
  void Fill(int colorIndex);
  // Ends painting so the image can be read, copied or resized.
  void Flush();
  // The colour of an index (sign dropped, modulo 256).
  QColor ColorOf(int index) const;

  // Where colour indexes are looked up; the program's table unless replaced.
  std::function<QColor(int)> ColorTable = ProgramColor;
  // Colour index XOR pens combine with.
  int BackgroundIndex = 0;
  // Told which pixels each primitive touched.
  std::function<void(const QRect&)> Touched;

 private:
  QPainter& Painter();
  QPen CurrentPen() const;
  QFont FontOf(const schematic::TFontSpec& font) const;
  void Report(const QRect& r);

  QImage& image_;
  std::unique_ptr<QPainter> painter_;
  schematic::TPen pen_;
};

}  // namespace nodra::app
