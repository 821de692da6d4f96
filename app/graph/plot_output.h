#pragma once
// A plot on paper, in a PDF file and on the clipboard. The graph window
// hands over a painter callback that draws the plot at a given size, on
// screen colours or in print mode.

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class QMimeData;
class QPainter;
class QPrinter;

namespace nodra::app {

using TPlotPainter = std::function<void(QPainter& painter, const QSize& size, bool printMode)>;

// Draws the plot in print mode onto the printer's page, 20 mm from every
// paper edge, scaled to fit with its proportions. False when the printer
// cannot be started.
bool PrintPlot(QPrinter& printer, const QSize& paintSize, const QString& title, const TPlotPainter& draw);

// The clipboard's contents for a copied plot: the screen image, and the
// same plot as a one-page PDF (application/pdf) so documents get it sharp.
QMimeData* PlotMimeData(const QImage& image, const QSize& paintSize, const TPlotPainter& draw);
// Puts them on the system clipboard.
void CopyPlot(const QImage& image, const QSize& paintSize, const TPlotPainter& draw);

}  // namespace nodra::app
