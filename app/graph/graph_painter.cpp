/*
 * Draws a graph window's plot: the background, a dotted grid with scale labels, the curves traced
 * by the model, and a legend strip below the plot area, using either a screen palette or a printer
 * palette. Curve colours cycle through seven entries per palette, split into bright and dark sets
 * by run. LegendIndexAt repeats PaintLegend's layout, so a position in the legend maps back to the
 * label drawn there.
 */
#include "app/graph/graph_painter.h"

#include <QFontMetrics>
#include <QPolygon>

namespace nodra::app {

TGraphPalette TGraphPalette::Screen() {
  TGraphPalette p;
  p.Background = Qt::black;
  p.Text = Qt::white;
  p.Grid = QColor(0x80, 0x80, 0x80);
  p.Failed = QColor(0xC0, 0xC0, 0xC0);
  p.Bright = {QColor(0xFFFF00), QColor(0xFF0000), QColor(0x00FF00), QColor(0xFF00FF),
              QColor(0x00FFFF), QColor(0xFFFFFF), QColor(0x0000FF)};
  p.Dark = {QColor(0xB0B000), QColor(0xB00000), QColor(0x00B000), QColor(0xB000B0),
            QColor(0x00B0B0), QColor(0xB0B0B0), QColor(0x0000B0)};
  return p;
}

// The printer palette keeps the screen's curve and grid colours but swaps the background and text,
// and draws curves two pixels wide.
TGraphPalette TGraphPalette::Printer() {
  TGraphPalette p = Screen();
  p.Background = Qt::white;
  p.Text = Qt::black;
  p.PenWidth = 2;
  p.Print = true;
  return p;
}

// Example: formula 9 takes colour 2. On screen the chosen run is bright and other runs are dark;
// Print flips this, so the chosen run on paper uses Dark.
QColor TGraphPalette::Curve(size_t i, bool chosenRun) const {
  // On paper the dark colours lead: the chosen run is the reverse of the screen's.
  const bool bright = chosenRun != Print;
  return (bright ? Bright : Dark)[i % 7];
}

QFont GraphFont(bool bold, bool print) {
  QFont f(print ? QStringLiteral("Courier New") : QStringLiteral("Arial"));
  if (print) f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(8);
  f.setBold(bold);
  return f;
}

int LegendHeight() { return QFontMetrics(GraphFont()).boundingRect(QStringLiteral("Xy")).height() + 5; }

namespace {

// A leading '!' is never shown. Both measuring and drawing use this form, so the painted layout
// and the hit test agree.
QString Shown(const std::string& label) {
  QString s = QString::fromStdString(label);
  if (s.startsWith(QLatin1Char('!'))) s.remove(0, 1);
  return s;
}

void PaintScale(QPainter& p, const results::TGraphModel& m, const TGraphPalette& pal) {
  const std::vector<results::TScaleMark> xs = m.XScale(), ys = m.YScale();
  QPen grid(pal.Grid);
  grid.setStyle(Qt::DotLine);
  p.setPen(grid);
  for (const auto& x : xs) p.drawLine(x.Pixel, 0, x.Pixel, m.H);
  for (const auto& y : ys) p.drawLine(0, y.Pixel, m.W, y.Pixel);
  p.setPen(pal.Text);
  p.setFont(GraphFont(false, pal.Print));
  const QFontMetrics fm(p.font());
  // X labels sit at the top of the legend strip, centred, only where they fit.
  int lastRight = -1000;
  for (const auto& x : xs) {
    const QString text = QString::fromStdString(x.Label);
    const int w = fm.horizontalAdvance(text);
    const int left = x.Pixel - w / 2;
    if (left <= lastRight + 4 || left < 0 || left + w > m.W) continue;
    p.drawText(left, m.H - 2, text);
    lastRight = left + w;
  }
  for (const auto& y : ys) p.drawText(2, y.Pixel - 2, QString::fromStdString(y.Label));
}

void PaintLegend(QPainter& p, const results::TGraphModel& m, const TGraphLegend& legend, const TGraphPalette& pal) {
  p.setFont(GraphFont(true, pal.Print));
  const QFontMetrics fm(p.font());
  // The same layout as LegendIndexAt: from -2, each label its width plus 11 pixels.
  int left = -2;
  const int top = m.H + 1;
  for (size_t i = 0; i < legend.Labels.size(); ++i) {
    const QString text = Shown(legend.Labels[i]);
    const int w = fm.horizontalAdvance(text);
    const int x = left + 6;
    // Failed formulas get the Failed colour, and a Failed vector shorter than Labels counts the
    // missing entries as not failed. The selected label is drawn as background-coloured text on a
    // box of its colour.
    const QColor colour = i < legend.Failed.size() && legend.Failed[i] ? pal.Failed : pal.Curve(i, true);
    if (static_cast<int>(i) == legend.Selected) {
      p.fillRect(QRect(x - 2, top, w + 4, fm.height() + 2), colour);
      p.setPen(pal.Background);
    } else {
      p.setPen(colour);
    }
    p.drawText(x, top + fm.ascent() + 1, text);
    left += w + 11;
  }
}

}  // namespace

// Each label owns the span from its left edge to left + width + 11. Example: widths 40 and 50 give
// -2 to 49 and 49 to 110, and any x outside all spans gives -1.
int LegendIndexAt(const TGraphLegend& legend, int x) {
  const QFontMetrics fm(GraphFont(true));
  int left = -2;
  for (size_t i = 0; i < legend.Labels.size(); ++i) {
    const int right = left + fm.horizontalAdvance(Shown(legend.Labels[i])) + 11;
    if (x >= left && x < right) return static_cast<int>(i);
    left = right;
  }
  return -1;
}

// Curves with no series or a nonzero ErrorCode are skipped. The clip is one pixel larger than the
// plot so that lines at W and H still show, and one-point trace pieces are drawn as points. The
// legend is painted after restore, outside that clip.
void PaintGraph(QPainter& p, const results::TGraphModel& m, const std::vector<TCurve>& curves,
                const TGraphLegend& legend, const TGraphPalette& pal) {
  p.fillRect(QRect(0, 0, m.W, m.H + LegendHeight()), pal.Background);
  PaintScale(p, m, pal);
  p.save();
  p.setClipRect(QRect(0, 0, m.W + 1, m.H + 1));
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const TCurve& c : curves) {
    if (!c.Series || c.Series->ErrorCode != 0) continue;
    QPen pen(pal.Curve(c.Formula, c.ChosenRun));
    pen.setWidth(pal.PenWidth);
    p.setPen(pen);
    for (const results::TPolyline& line : m.Trace(*c.Series)) {
      if (line.size() == 1) {
        p.drawPoint(line.front().X, line.front().Y);
        continue;
      }
      QPolygon poly(static_cast<int>(line.size()));
      for (size_t i = 0; i < line.size(); ++i) poly.setPoint(static_cast<int>(i), line[i].X, line[i].Y);
      p.drawPolyline(poly);
    }
  }
  p.restore();
  PaintLegend(p, m, legend, pal);
}

}  // namespace nodra::app
