#pragma once
// A canvas that writes every call as one line of text, and an editor view
// over it with a fixed mapping: for tests and for headless use.

#include <string>
#include <vector>

#include "schematic/canvas.h"

namespace nodra::schematic {

class TRecordingCanvas : public ICanvas {
 public:
  void SetPen(const TPen& pen) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Pixel(int x, int y) override;
  void Rectangle(int x1, int y1, int x2, int y2, int fillColor) override;
  void Arc(int x1, int y1, int x2, int y2, double startAngle, double stopAngle) override;
  void Disc(int x1, int y1, int x2, int y2, int fillColor) override;
  void Text(int x, int y, const std::string& text, const TFontSpec& font, bool vertical) override;
  // A fixed-pitch font: each character is 0.6 of the pixel height wide.
  TTextExtent TextExtent(const std::string& text, const TFontSpec& font) override;

  std::vector<std::string> Calls;
  TPen Pen;
};

class TRecordingView : public IEditorView {
 public:
  ICanvas& Canvas() override { return Recorder; }
  long double XDiv() const override { return Div; }
  long double YDiv() const override { return Div; }
  long double XPos() const override { return CentreX; }
  long double YPos() const override { return CentreY; }
  int Width() const override { return W; }
  int Height() const override { return H; }
  void RedrawGrid(long double x1, long double y1, long double x2, long double y2) override;
  void Repaint() override { Recorder.Calls.push_back("repaint"); }

  TRecordingCanvas Recorder;
  long double Div = 0.1L;
  long double CentreX = 0, CentreY = 0;
  int W = 200, H = 200;
};

}  // namespace nodra::schematic
