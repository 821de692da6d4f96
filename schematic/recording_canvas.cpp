/*
 * Records each drawing call as one text line in Calls: the call name followed by its arguments
 * separated by spaces. Drawing output can therefore be checked as strings. Text extent is
 * estimated from the font height instead of being measured.
 */
#include "schematic/recording_canvas.h"

#include <cmath>
#include <sstream>

namespace nodra::schematic {

namespace {
template <typename... Args>
std::string Join(const char* name, Args... args) {
  std::ostringstream out;
  out << name;
  ((out << ' ' << args), ...);
  return out.str();
}
}  // namespace

// The pen is also kept, and its mode is written as xor or copy.
void TRecordingCanvas::SetPen(const TPen& pen) {
  Pen = pen;
  Calls.push_back(Join("pen", pen.Color, pen.Style, pen.Width, pen.Mode == TPenMode::Xor ? "xor" : "copy"));
}
void TRecordingCanvas::Line(int x1, int y1, int x2, int y2) { Calls.push_back(Join("line", x1, y1, x2, y2)); }
void TRecordingCanvas::Pixel(int x, int y) { Calls.push_back(Join("pixel", x, y)); }
void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2, int fillColor) {
  Calls.push_back(Join("rect", x1, y1, x2, y2, fillColor));
}
void TRecordingCanvas::Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) {
  Calls.push_back(Join("arc", x1, y1, x2, y2, startAngle, stopAngle));
}
void TRecordingCanvas::Disc(int x1, int y1, int x2, int y2, int fillColor) {
  Calls.push_back(Join("disc", x1, y1, x2, y2, fillColor));
}
// Only the pixel height and the orientation of the font are recorded.
void TRecordingCanvas::Text(int x, int y, const std::string& text, const TFontSpec& font, bool vertical) {
  Calls.push_back(Join("text", x, y, text, font.PixelHeight, vertical ? "v" : "h"));
}
// Each byte is estimated at 0.6 of the height: "abc" at height 10 gives 18 by 10. A negative
// height counts as 0.
TTextExtent TRecordingCanvas::TextExtent(const std::string& text, const TFontSpec& font) {
  int h = font.PixelHeight < 0 ? 0 : font.PixelHeight;
  return TTextExtent{static_cast<int>(std::lround(0.6 * h * static_cast<double>(text.size()))), h};
}

// The long double bounds are narrowed to double before they are written.
void TRecordingView::RedrawGrid(long double x1, long double y1, long double x2, long double y2) {
  Recorder.Calls.push_back(Join("grid", static_cast<double>(x1), static_cast<double>(y1),
                                static_cast<double>(x2), static_cast<double>(y2)));
}

}  // namespace nodra::schematic
