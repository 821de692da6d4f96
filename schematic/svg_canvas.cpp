/*
 * Turns canvas calls into SVG text: each drawing call appends one element to body_, colours come
 * from a 256-entry 00BBGGRR table, and Document wraps the body in an svg root over a
 * paper-coloured rect. RenderSvg paints the drawing twice. The first pass goes through a 1×1
 * canvas that only measures texts, so the bounds can be found; the second goes into a canvas sized
 * from those bounds.
 */
#include "schematic/svg_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "schematic/drawing.h"
#include "schematic/gr_text.h"
#include "schematic/graph_element.h"

namespace nodra::schematic {

namespace {

// Two decimals, then trailing zeros and a bare point are stripped: 2.50 gives "2.5", 3.00 gives
// "3", and -0.001 passes through "-0.00" to "0"; NaN and infinities print as 0.
std::string Num(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // Trailing zeros say nothing.
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Num(int v) { return std::to_string(v); }

// Length of the UTF-8 sequence a lead byte starts, 0 when it cannot start one.
int SequenceLength(unsigned char c) {
  // Lead bytes 0xC0, 0xC1 and those from 0xF5 up are refused, so no two-byte sequence is overlong
  // and no four-byte one starts too high.
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// Decodes one well-formed UTF-8 character at i; false for a broken or overlong sequence.
bool NextCodePoint(const std::string& text, size_t i, int& length, uint32_t& code) {
  auto c = static_cast<unsigned char>(text[i]);
  length = SequenceLength(c);
  // A sequence cut off by the end of the string fails here, before any byte past the end is read.
  if (length == 0 || i + length > text.size()) return false;
  // The lead byte keeps its low 7-length bits, then each continuation byte adds six: C3 A9 gives
  // (0x03 << 6) | 0x29 = 0xE9.
  code = length == 1 ? c : c & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    auto t = static_cast<unsigned char>(text[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    code = (code << 6) | (t & 0x3F);
  }
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF))) return false;
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return true;
}

// A broken byte counts as one character, matching the single replacement XmlEscape writes for it.
size_t CodePointCount(const std::string& text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    int length = 1;
    uint32_t code = 0;
    if (!NextCodePoint(text, i, length, code)) length = 1;
    i += static_cast<size_t>(length);
    ++n;
  }
  return n;
}

}  // namespace

// t{} zeroes all 256 entries, so every index from 16 up holds 0; the table is built once, on first
// use.
const TColorTable& DefaultColorTable() {
  static const TColorTable table = [] {
    TColorTable t{};
    const uint32_t standard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) t[static_cast<size_t>(i)] = standard[i];
    return t;
  }();
  return table;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int length = 1;
    uint32_t code = 0;
    // A bad byte becomes one U+FFFD and the scan moves on by one byte, so a broken sequence gives
    // one replacement per byte.
    if (!NextCodePoint(text, i, length, code)) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no character
      ++i;
      continue;
    }
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // XML 1.0 allows no control characters but tab and line ends; these are drawn as blanks.
        if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
          out += ' ';
        else
          out.append(text, i, static_cast<size_t>(length));
    }
    i += static_cast<size_t>(length);
  }
  return out;
}

TSvgCanvas::TSvgCanvas(int width, int height, const TColorTable& colors)
    : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height), colors_(colors) {}

// Any int maps into the table by absolute value modulo 256: -3 uses entry 3, 271 uses entry 15.
// With onPaper set, a colour equal to the paper's is inverted, so on 0xFFFFFF paper it prints as
// #000000. The low byte is red and is printed first.
std::string TSvgCanvas::ColorOf(int index, bool onPaper) const {
  auto i = static_cast<size_t>(std::llabs(static_cast<long long>(index)) % 256);
  auto paper = static_cast<size_t>(std::llabs(static_cast<long long>(PaperColor)) % 256);
  uint32_t c = colors_[i];
  if (onPaper && c == colors_[paper]) c = colors_[paper] ^ 0xFFFFFF;
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

void TSvgCanvas::SetPen(const TPen& pen) { pen_ = pen; }

// Style 5 draws no stroke, styles 1 to 4 get dash patterns, and any other style is solid; widths
// below 1 are written as 1.
std::string TSvgCanvas::Stroke() const {
  if (pen_.Style == 5) return " stroke=\"none\"";  // the clear pen
  std::string s = " stroke=\"" + ColorOf(pen_.Color, true) + "\" stroke-width=\"" +
                  Num(pen_.Width < 1 ? 1 : pen_.Width) + "\"";
  switch (pen_.Style) {
    case 1: s += " stroke-dasharray=\"6 3\""; break;
    case 2: s += " stroke-dasharray=\"1 2\""; break;
    case 3: s += " stroke-dasharray=\"6 3 1 3\""; break;
    case 4: s += " stroke-dasharray=\"6 3 1 3 1 3\""; break;
    default: break;
  }
  return s;
}

void TSvgCanvas::Line(int x1, int y1, int x2, int y2) {
  body_ += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"" +
           Stroke() + " stroke-linecap=\"square\"/>\n";
  // Only Line sets this, so Pixel compares against the latest line end, whatever was drawn since.
  lastEnd_ = {x2, y2};
}

void TSvgCanvas::Pixel(int x, int y) {
  // A line's end pixel is already covered by its square cap.
  if (lastEnd_ && lastEnd_->first == x && lastEnd_->second == y) return;
  body_ += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"1\" height=\"1\" fill=\"" +
           ColorOf(pen_.Color, true) + "\"/>\n";
}

// Corners may come in any order: (10,20)-(4,5) gives x=4, y=5, width 6, height 15. A negative
// fillColor leaves the shape unfilled.
void TSvgCanvas::Rectangle(int x1, int y1, int x2, int y2, int fillColor) {
  int left = std::min(x1, x2), top = std::min(y1, y2);
  std::string fill = fillColor < 0 ? "none" : ColorOf(fillColor, false);
  body_ += "<rect x=\"" + Num(left) + "\" y=\"" + Num(top) + "\" width=\"" + Num(std::abs(x2 - x1)) +
           "\" height=\"" + Num(std::abs(y2 - y1)) + "\" fill=\"" + fill + "\"" + Stroke() + "/>\n";
}

void TSvgCanvas::Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) {
  double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  double rx = std::abs(x2 - x1) / 2.0, ry = std::abs(y2 - y1) / 2.0;
  if (!std::isfinite(startAngle) || !std::isfinite(stopAngle)) return;
  // The span falls in [0, 360): start 350 and stop 10 give fmod(-340, 360) = -340, plus 360 = 20
  // degrees.
  double span = std::fmod(stopAngle - startAngle, 360.0);
  if (span < 0) span += 360;
  // Equal angles close the ellipse, as the platform's arc does.
  if (span < 1e-9) {
    body_ += "<ellipse cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) +
             "\" fill=\"none\"" + Stroke() + "/>\n";
    return;
  }
  constexpr double kRad = 3.14159265358979323846 / 180;
  // The sine is subtracted because screen y grows downward, so 90 degrees is the top of the
  // ellipse.
  double sx = cx + rx * std::cos(startAngle * kRad), sy = cy - ry * std::sin(startAngle * kRad);
  // Spans over 180 degrees set SVG's large-arc flag below, since the two end points alone fit both
  // the short and the long arc.
  double ex = cx + rx * std::cos(stopAngle * kRad), ey = cy - ry * std::sin(stopAngle * kRad);
  // Counter-clockwise on the screen is SVG's negative sweep (its y axis points down).
  body_ += "<path d=\"M " + Num(sx) + " " + Num(sy) + " A " + Num(rx) + " " + Num(ry) + " 0 " +
           (span > 180 ? "1" : "0") + " 0 " + Num(ex) + " " + Num(ey) + "\" fill=\"none\"" + Stroke() + "/>\n";
}

void TSvgCanvas::Disc(int x1, int y1, int x2, int y2, int fillColor) {
  body_ += "<ellipse cx=\"" + Num((x1 + x2) / 2.0) + "\" cy=\"" + Num((y1 + y2) / 2.0) + "\" rx=\"" +
           Num(std::abs(x2 - x1) / 2.0) + "\" ry=\"" + Num(std::abs(y2 - y1) / 2.0) + "\" fill=\"" +
           (fillColor < 0 ? std::string("none") : ColorOf(fillColor, false)) + "\"" + Stroke() + "/>\n";
}

void TSvgCanvas::Text(int x, int y, const std::string& text, const TFontSpec& font, bool vertical) {
  // Sizes below 1 become 1. The baseline is 0.8 of the size below the given top: size 10 at y=50
  // puts it at 58.
  int size = font.PixelHeight < 1 ? 1 : font.PixelHeight;
  // The canvas gets the top-left corner; SVG places the baseline.
  std::string baseline = Num(y + static_cast<int>(std::lround(size * 0.8)));
  std::string s = "<text x=\"" + Num(x) + "\" y=\"" + baseline + "\"";
  // The rotation turns about the given top-left corner, so the text reads upwards from it.
  if (vertical) s += " transform=\"rotate(-90 " + Num(x) + " " + Num(y) + ")\"";
  s += " font-family=\"" + XmlEscape(font.Face) + ", monospace\" font-size=\"" + Num(size) + "\"";
  if (font.Weight >= 600) s += " font-weight=\"bold\"";
  if (font.Italic) s += " font-style=\"italic\"";
  if (font.Underlined) s += " text-decoration=\"underline\"";
  s += " fill=\"" + ColorOf(pen_.Color, true) + "\" xml:space=\"preserve\">" + XmlEscape(text) + "</text>\n";
  body_ += s;
}

// "abc" at size 10 measures round(3 × 10 × 0.6) = 18 by 10 pixels.
TTextExtent TSvgCanvas::TextExtent(const std::string& text, const TFontSpec& font) {
  int size = font.PixelHeight < 1 ? 1 : font.PixelHeight;
  return {static_cast<int>(std::lround(static_cast<double>(CodePointCount(text)) * size * 0.6)), size};
}

void TSvgCanvas::BeginGroup(const std::string& elementName) {
  body_ += "<g data-element=\"" + XmlEscape(elementName) + "\">\n";
  ++openGroups_;
}

void TSvgCanvas::EndGroup() {
  // A surplus EndGroup writes nothing, so the markup never closes more than it opened.
  if (openGroups_ == 0) return;
  body_ += "</g>\n";
  --openGroups_;
}

// Const, so it can be called repeatedly: groups still open are closed only in the returned text.
// The background uses onPaper false, so the paper itself is never inverted.
std::string TSvgCanvas::Document() const {
  std::string w = Num(width_), h = Num(height_);
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\">\n"
                    "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
                    ColorOf(PaperColor, false) + "\"/>\n";
  doc += body_;
  for (int i = 0; i < openGroups_; ++i) doc += "</g>\n";
  doc += "</svg>\n";
  return doc;
}

// ---- the drawing as a picture ----

namespace {

// A view whose window is exactly the picture.
class TSvgView : public IEditorView {
 public:
  ICanvas& Canvas() override { return *canvas; }
  long double XDiv() const override { return div; }
  long double YDiv() const override { return div; }
  long double XPos() const override { return x; }
  long double YPos() const override { return y; }
  int Width() const override { return width; }
  int Height() const override { return height; }

  // RenderSvg points canvas first at the measuring canvas, then at the real one; div is world
  // units per pixel, and x, y are set to the centre of the drawing's bounds.
  ICanvas* canvas = nullptr;
  long double div = 0.05L, x = 0, y = 0;
  int width = 1, height = 1;
};

// Pictures larger than this many pixels a side are drawn at a smaller scale.
constexpr long double kMaxSide = 16000;

}  // namespace

// SetEditorAll(nullptr) must run before returning, because every element then points at view,
// which lives in this frame; the saved switches are put back the same way.
std::string RenderSvg(TDrawing& drawing, int pixelsPerUnit, int margin) {
  if (pixelsPerUnit < 1) pixelsPerUnit = 1;
  if (margin < 0) margin = 0;
  TViewSwitches saved = drawing.Switches;
  // 15 is also the canvas's default PaperColor.
  drawing.Switches.BackgroundColor = 15;
  drawing.Switches.PinsVisible = false;

  TSvgCanvas measure(1, 1);
  TSvgView view;
  view.canvas = &measure;
  view.div = 1.0L / pixelsPerUnit;
  drawing.SetEditorAll(&view);
  drawing.RefreshTexts();
  drawing.RecomputeBounds();
  TRect b = drawing.Bounds;
  if (!b.IsEmpty()) {
    // Text extents depend on the scale, so a changed scale measures again.
    long double side = std::max(b.X2 - b.X1, b.Y2 - b.Y1);
    // At 20 pixels per unit, div is 0.05; a 1000-unit side would be 20000 pixels, so div becomes
    // 1000/16000 = 0.0625 and the side 16000 pixels.
    if (side / view.div > kMaxSide) {
      view.div = side / kMaxSide;
      drawing.RecomputeBounds();
      b = drawing.Bounds;
    }
  }
  // An empty or non-finite box gives a blank square of 2·margin+1 pixels.
  if (b.IsEmpty() || !std::isfinite(static_cast<double>(b.X2 - b.X1)) ||
      !std::isfinite(static_cast<double>(b.Y2 - b.Y1))) {
    view.width = view.height = 2 * margin + 1;
  } else {
    // The extra pixel keeps the far edge inside: 10 units at div 0.05 with margin 20 give 200 + 40
    // + 1 = 241.
    long double w = std::ceil((b.X2 - b.X1) / view.div), h = std::ceil((b.Y2 - b.Y1) / view.div);
    view.width = static_cast<int>(std::min(w, kMaxSide * 2)) + 2 * margin + 1;
    view.height = static_cast<int>(std::min(h, kMaxSide * 2)) + 2 * margin + 1;
    view.x = b.CentreX();
    view.y = b.CentreY();
  }

  TSvgCanvas canvas(view.width, view.height);
  view.canvas = &canvas;
  auto paint = [&](bool labels) {
    for (TGraphElement* e : drawing.TopLevel()) {
      if (e->IsProbeLabel() != labels) continue;
      canvas.BeginGroup(e->Name);
      e->Draw(view);
      canvas.EndGroup();
    }
  };
  paint(false);
  paint(true);  // probe labels lie on top

  drawing.SetEditorAll(nullptr);
  drawing.Switches = saved;
  return canvas.Document();
}

}  // namespace nodra::schematic
