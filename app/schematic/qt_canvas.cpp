/*
 * Implements ICanvas with a QPainter drawing on a QImage that the caller owns and passes by
 * reference. Painter creates the QPainter on first use, and Flush destroys it; Fill and the
 * destructor call Flush so the image can be used directly. SetPen stores the pen and chooses the
 * composition mode, and each primitive applies CurrentPen again before drawing. Each primitive
 * then sends Touched a rectangle grown by the pen width plus one, or the exact pixel or text box.
 * Colour indexes go through ColorIndex and then the replaceable ColorTable.
 */
#include "app/schematic/qt_canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "results/color_table.h"
#include "schematic/graph_element.h"

namespace nodra::app {

namespace {

// Maps the drawing's style numbers to Qt pen styles. Any number that is not listed draws solid.
Qt::PenStyle StyleOf(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

// Corners may come in any order. For example, (5, 5, 2, 3) becomes x 2 to 5 and y 3 to 5, with
// both corner pixels included.
QRect Box(int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized(); }

}  // namespace

QColor ProgramColor(int index) {
  // The table stores 00BBGGRR.
  const results::TColor c = results::ProgramColorTable().ColorOf(index);
  // The red byte is the lowest byte. For example, 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

TQtCanvas::TQtCanvas(QImage& image) : image_(image) {}

TQtCanvas::~TQtCanvas() { Flush(); }

QColor TQtCanvas::ColorOf(int index) const { return ColorTable(schematic::ColorIndex(index)); }

QPainter& TQtCanvas::Painter() {
  // Painting starts on first use and lasts until Flush.
  if (!painter_) painter_ = std::make_unique<QPainter>(&image_);
  return *painter_;
}

void TQtCanvas::Flush() { painter_.reset(); }

void TQtCanvas::Report(const QRect& r) {
  if (Touched) Touched(r);
}

QPen TQtCanvas::CurrentPen() const {
  QColor color = ColorOf(pen_.Color);
  if (pen_.Mode == schematic::TPenMode::Xor)
    color = QColor::fromRgb((ColorOf(BackgroundIndex).rgb() ^ color.rgb()) | 0xFF000000u);
  QPen pen(color);
  pen.setStyle(StyleOf(pen_.Style));
  // A negative width becomes 0, which Qt draws as a one-pixel cosmetic line.
  pen.setWidth(std::max(0, pen_.Width));
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void TQtCanvas::SetPen(const schematic::TPen& pen) {
  pen_ = pen;
  QPainter& p = Painter();
  // Anti-aliasing is off because blended edge pixels would not cancel out when an XOR figure is
  // drawn a second time.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setCompositionMode(pen_.Mode == schematic::TPenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                             : QPainter::CompositionMode_SourceOver);
  p.setPen(CurrentPen());
  p.setBrush(Qt::NoBrush);
}

void TQtCanvas::Line(int x1, int y1, int x2, int y2) {
  QPainter& p = Painter();
  // The pen is set again here because a painter created after Flush starts with Qt's default pen.
  p.setPen(CurrentPen());
  p.drawLine(x1, y1, x2, y2);
  // The margin covers half the stroke width plus the square caps that extend past the end points.
  const int m = pen_.Width + 1;
  Report(Box(x1, y1, x2, y2).adjusted(-m, -m, m, m));
}

void TQtCanvas::Pixel(int x, int y) {
  QPainter& p = Painter();
  QPen pen = CurrentPen();
  // A point is always one solid pixel, whatever the pen's width. Style 5 (NoPen) is ignored here,
  // because it would draw nothing.
  pen.setWidth(0);
  pen.setStyle(Qt::SolidLine);
  p.setPen(pen);
  p.drawPoint(x, y);
  Report(QRect(x, y, 1, 1));
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2, int fillColor) {
  QPainter& p = Painter();
  const QRect r = Box(x1, y1, x2, y2);
  // A negative fillColor means the rectangle is not filled.
  if (fillColor >= 0) p.fillRect(r, ColorOf(fillColor));
  p.setPen(CurrentPen());
  p.setBrush(Qt::NoBrush);
  // QRect widths count both corner pixels. Box(0, 0, 10, 10) has width 11, so width minus one puts
  // the outline from pixel 0 to pixel 10.
  p.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
  const int m = pen_.Width + 1;
  Report(r.adjusted(-m, -m, m, m));
}

void TQtCanvas::Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) {
  QPainter& p = Painter();
  p.setPen(CurrentPen());
  p.setBrush(Qt::NoBrush);
  // Counter-clockwise from start to stop; equal angles give the whole ellipse.
  double span = std::fmod(stopAngle - startAngle, 360.0);
  if (span <= 0) span += 360.0;
  const QRect r = Box(x1, y1, x2, y2);
  // Qt measures arc angles in sixteenths of a degree, so 90 degrees is passed as 1440.
  p.drawArc(r, static_cast<int>(std::lround(startAngle * 16)), static_cast<int>(std::lround(span * 16)));
  const int m = pen_.Width + 1;
  Report(r.adjusted(-m, -m, m, m));
}

void TQtCanvas::Disc(int x1, int y1, int x2, int y2, int fillColor) {
  QPainter& p = Painter();
  p.setPen(CurrentPen());
  p.setBrush(fillColor >= 0 ? QBrush(ColorOf(fillColor)) : QBrush(Qt::NoBrush));
  const QRect r = Box(x1, y1, x2, y2);
  p.drawEllipse(r);
  // The brush is cleared again so later outlines are not filled.
  p.setBrush(Qt::NoBrush);
  const int m = pen_.Width + 1;
  Report(r.adjusted(-m, -m, m, m));
}

QFont TQtCanvas::FontOf(const schematic::TFontSpec& spec) const {
  QFont font(QString::fromStdString(spec.Face));
  // The pixel height is limited to the range 1 to 4096.
  font.setPixelSize(std::clamp(spec.PixelHeight, 1, 4096));
  // A weight is either a flag (non-zero: bold) or a font weight of 100 to 900.
  if (spec.Weight >= 100 && spec.Weight <= 900)
    font.setWeight(static_cast<QFont::Weight>(spec.Weight));
  else
    font.setBold(spec.Weight != 0);
  font.setItalic(spec.Italic);
  font.setUnderline(spec.Underlined);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void TQtCanvas::Text(int x, int y, const std::string& text, const schematic::TFontSpec& spec, bool vertical) {
  // Empty text or a non-positive height draws nothing and reports nothing.
  if (spec.PixelHeight <= 0 || text.empty()) return;
  QPainter& p = Painter();
  const QFont font = FontOf(spec);
  const QString s = QString::fromStdString(text);
  const QFontMetrics fm(font);
  const int w = fm.horizontalAdvance(s), h = fm.height();
  // Saving and restoring the painter keeps the translation, rotation and font from affecting later
  // primitives.
  p.save();
  p.setFont(font);
  p.setPen(CurrentPen());
  p.translate(x, y);
  // Upward text: (x, y) is its bottom-left corner on the screen.
  if (vertical) p.rotate(-90);
  p.drawText(QRect(0, 0, w + 1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
  p.restore();
  // For upward text the reported box swaps width and height to match. One pixel is added on each
  // side.
  Report(vertical ? QRect(x - 1, y - w - 1, h + 2, w + 2) : QRect(x - 1, y - 1, w + 2, h + 2));
}

schematic::TTextExtent TQtCanvas::TextExtent(const std::string& text, const schematic::TFontSpec& spec) {
  // A non-positive height measures as an empty extent.
  if (spec.PixelHeight <= 0) return {};
  const QFontMetrics fm(FontOf(spec));
  return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

void TQtCanvas::Fill(int colorIndex) {
  // The painter is ended first, so the fill works on the image directly.
  Flush();
  image_.fill(ColorOf(colorIndex));
  Report(image_.rect());
}

}  // namespace nodra::app
