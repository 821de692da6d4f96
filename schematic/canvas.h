#pragma once
// What a drawing paints through. Windows implement the canvas with their own
// toolkit; the drawing itself only knows colour indexes into the program's
// colour table, pen styles and widths, and pixel coordinates.

#include <cstdint>
#include <string>

namespace nodra::schematic {

// Xor draws the background colour XOR the pen colour, so drawing twice restores the screen.
enum class TPenMode { Copy, Xor };

struct TPen {
  int Color = 15;  // index into the colour table
  int Style = 0;   // 0 solid
  int Width = 1;   // pixels; 0 the thinnest line
  TPenMode Mode = TPenMode::Copy;
  bool operator==(const TPen&) const = default;
};

struct TFontSpec {
  std::string Face = "Courier New";
  int PixelHeight = 1;
  int Weight = 0;
  bool Italic = false;
  bool Underlined = false;
  bool operator==(const TFontSpec&) const = default;
};

struct TTextExtent {
  int Width = 0;
  int Height = 0;
};

class ICanvas {
 public:
  virtual ~ICanvas() = default;
  virtual void SetPen(const TPen& pen) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void Pixel(int x, int y) = 0;
  // Outline or filled rectangle, corners inclusive; fillColor < 0: not filled.
  virtual void Rectangle(int x1, int y1, int x2, int y2, int fillColor) = 0;
  // Part of the ellipse in the box from angle start counter-clockwise to stop (degrees).
  virtual void Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) = 0;
  // Disc in the box, filled with fillColor and outlined with the pen.
  virtual void Disc(int x1, int y1, int x2, int y2, int fillColor) = 0;
  // Text with a transparent background, top-left corner at (x, y); vertical reads upwards.
  virtual void Text(int x, int y, const std::string& text, const TFontSpec& font, bool vertical) = 0;
  virtual TTextExtent TextExtent(const std::string& text, const TFontSpec& font) = 0;
};

// Switches of the program's settings that decide what a drawing shows.
struct TViewSwitches {
  bool PinsVisible = true;
  bool ElementNamesVisible = true;
  bool ModelNamesVisible = true;
  bool ElementValuesVisible = true;
  bool VMarkersVisible = true;
  bool IMarkersVisible = true;
  int ElementSelColor = 12;
  int BackgroundColor = 0;
  bool ViewAutoRefresh = true;  // repaint the windows whenever connections change
};

// An editor window as the drawing sees it: the world-to-screen mapping and a canvas.
class IEditorView {
 public:
  virtual ~IEditorView() = default;
  virtual ICanvas& Canvas() = 0;
  // World units per pixel and the world point at the window centre.
  virtual long double XDiv() const = 0;
  virtual long double YDiv() const = 0;
  virtual long double XPos() const = 0;
  virtual long double YPos() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Redraws the grid inside a world rectangle (before elements are shown again there).
  virtual void RedrawGrid(long double x1, long double y1, long double x2, long double y2) {
    (void)x1, (void)y1, (void)x2, (void)y2;
  }
  // Paints the whole window again (grid and drawing).
  virtual void Repaint() {}

  int ScreenX(long double x) const;
  int ScreenY(long double y) const;
};

}  // namespace nodra::schematic
