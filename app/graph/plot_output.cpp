/*
 * Sends a plot to a printer, to an in-memory PDF and to the clipboard, each time calling the
 * caller's draw callback with a painter already set up for that target. PrintPlot measures the
 * page and lets results::PlacePrintedPlot choose the offset and scale. PlotMimeData pairs the
 * ready screen image with a freshly drawn one-page PDF, and CopyPlot hands that pair to the system
 * clipboard, which takes ownership of the QMimeData.
 */
#include "app/graph/plot_output.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "results/print_layout.h"

namespace nodra::app {

bool PrintPlot(QPrinter& printer, const QSize& paintSize, const QString& title, const TPlotPainter& draw) {
  printer.setDocName(title);
  const int dpi = printer.resolution();
  const QRect paper = printer.pageLayout().fullRectPixels(dpi);
  const QRect printable = printer.pageLayout().paintRectPixels(dpi);
  results::TPrintPage page;
  page.PrintableWidth = printable.width();
  page.PrintableHeight = printable.height();
  page.DpiX = printer.logicalDpiX();
  page.DpiY = printer.logicalDpiY();
  // Each unprintable margin is the gap between the paper rectangle and the printable rectangle on
  // that side, both measured in device pixels at the printer's resolution.
  page.UnprintableLeft = printable.left() - paper.left();
  page.UnprintableTop = printable.top() - paper.top();
  page.UnprintableRight = paper.right() - printable.right();
  page.UnprintableBottom = paper.bottom() - printable.bottom();
  const results::TPrintPlacement place = results::PlacePrintedPlot(page, paintSize.width(), paintSize.height());
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // With a scale of zero or less nothing is drawn, but the painter is still ended, so the result
  // is whatever end() reports.
  if (place.Scale > 0) {
    painter.translate(place.Left, place.Top);
    painter.scale(place.Scale, place.Scale);
    // The clip rectangle is in the plot's own unscaled coordinates, so anything the callback draws
    // beyond paintSize stays off the margins.
    painter.setClipRect(QRect(QPoint(0, 0), paintSize));
    draw(painter, paintSize, true);
  }
  return painter.end();
}

QMimeData* PlotMimeData(const QImage& image, const QSize& paintSize, const TPlotPainter& draw) {
  auto* data = new QMimeData();
  data->setImageData(image);
  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 96 dpi the page size in points is the pixel size times 72/96. For example, 960×480 px
    // becomes 720×360 pt, so the plot fills the page edge to edge.
    writer.setResolution(96);
    // One page exactly the plot's size, without margins.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(paintSize) * 72.0 / 96.0, QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    draw(painter, paintSize, false);
  }
  // The painter's destructor at the end of the block above finishes the PDF, so the byte array is
  // complete only from here on.
  data->setData(QStringLiteral("application/pdf"), pdf);
  return data;
}

void CopyPlot(const QImage& image, const QSize& paintSize, const TPlotPainter& draw) {
  QGuiApplication::clipboard()->setMimeData(PlotMimeData(image, paintSize, draw));
}

}  // namespace nodra::app
