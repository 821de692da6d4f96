#pragma once
// A canvas that writes SVG: a drawing painted through it becomes a picture
// on white paper, one group per element, with the colour table's colours.
// Strokes and texts in the paper's own colour come out black, as on a
// printer, so the screen's default white lines stay visible.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "schematic/canvas.h"

namespace nodra::schematic {

// 256 colours as 00BBGGRR: the sixteen standard ones, then black.
using TColorTable = std::array<uint32_t, 256>;
const TColorTable& DefaultColorTable();

class TSvgCanvas : public ICanvas {
 public:
  TSvgCanvas(int width, int height, const TColorTable& colors = DefaultColorTable());

  void SetPen(const TPen& pen) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Pixel(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2, int fillColor) override;
  void Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) override;
  void Disc(int x1, int y1, int x2, int y2, int fillColor) override;
  void Text(int x, int y, const std::string& text, const TFontSpec& font, bool vertical) override;
  // A fixed-pitch estimate: each character 0.6 of the pixel height wide.
  TTextExtent TextExtent(const std::string& text, const TFontSpec& font) override;

  // Everything painted between the two calls is one <g> carrying the element's name.
  void BeginGroup(const std::string& elementName);
  void EndGroup();

  // The whole document; open groups are closed.
  std::string Document() const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int PaperColor = 15;  // index of the background (white in the standard table)

 private:
  std::string Stroke() const;      // stroke attributes of the current pen
  std::string ColorOf(int index, bool onPaper) const;

  int width_, height_;
  TColorTable colors_;
  TPen pen_;
  std::string body_;
  int openGroups_ = 0;
  std::optional<std::pair<int, int>> lastEnd_;  // where the last line ended
};

class TDrawing;

// The whole drawing as an SVG document: every live top-level element in its
// own group (probe labels last, on top), at pixelsPerUnit pixels per world
// unit, the picture fitted to the drawing's bounds with a margin in pixels.
// Texts show their current values; pins are not drawn, as on a printout. The drawing's editors are left pointing
// at nothing afterwards.
std::string RenderSvg(TDrawing& drawing, int pixelsPerUnit = 20, int margin = 20);

// Text made safe for XML character data and attribute values: markup
// characters escaped, control characters dropped, broken UTF-8 replaced.
std::string XmlEscape(const std::string& text);

}  // namespace nodra::schematic
