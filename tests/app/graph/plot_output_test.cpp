// Printing a plot to a PDF file and copying it to the clipboard.

#include "app/graph/plot_output.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>

#include "tests/app/app_test_support.h"
#include "tests/app/graph/pdf_content.h"

namespace nodra::app {
namespace {

// A stand-in plot: a white or black background and one dark-yellow diagonal.
void DrawSample(QPainter& p, const QSize& size, bool print) {
  // Print mode draws on white with a 2-wide pen, the screen look on black with a 1-wide pen; the
  // clipboard test tells them apart by the black corner pixel.
  p.fillRect(QRect(QPoint(0, 0), size), print ? Qt::white : Qt::black);
  p.setPen(QPen(QColor(0xB0, 0xB0, 0x00), print ? 2 : 1));
  p.drawLine(0, size.height(), size.width(), 0);
}

// PrintPlot must call the drawing callback in print mode with the logical size asked for, 600×400,
// not the high-resolution page's pixel size, and must name the printed document.
TEST(PlotOutput, PrintToPdfPutsThePlotOnThePage) {
  test::App();
  test::TTempDir dir("print_pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.File("plot.pdf")));
  bool drawn = false;
  QSize drawnSize;
  ASSERT_TRUE(PrintPlot(printer, QSize(600, 400), QStringLiteral("Wykres Nodra - amp"),
                        [&](QPainter& p, const QSize& size, bool print) {
                          drawn = print;
                          drawnSize = size;
                          DrawSample(p, size, print);
                        }));
  EXPECT_TRUE(drawn);  // print mode
  EXPECT_EQ(drawnSize, QSize(600, 400));
  EXPECT_EQ(printer.docName(), QStringLiteral("Wykres Nodra - amp"));
  QFile file(QString::fromStdString(dir.File("plot.pdf")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray pdf = file.readAll();
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const QByteArray content = test::PdfContent(pdf);
  // Not blank: the curve's colour is set for stroking and a line is drawn.
  EXPECT_TRUE(test::StrokesDarkYellow(content)) << content.left(2000).toStdString();
  // " l" is the PDF line-to operator, so a stroked segment was written.
  EXPECT_NE(content.indexOf(" l\n"), -1);
}

// CopyPlot draws in screen mode and puts both the image at its own size and a PDF rendering on the
// clipboard.
TEST(PlotOutput, ClipboardHoldsTheImageAndAPdf) {
  test::App();
  QImage image(320, 200, QImage::Format_RGB32);
  {
    QPainter p(&image);
    DrawSample(p, image.size(), false);
  }
  bool printMode = true;
  CopyPlot(image, image.size(), [&](QPainter& p, const QSize& size, bool print) {
    printMode = print;
    DrawSample(p, size, print);
  });
  EXPECT_FALSE(printMode);  // the copy keeps the screen's look
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  const QImage pasted = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(pasted.size(), QSize(320, 200));
  // The black corner shows the pasted image is the screen-mode drawing, not a print one.
  EXPECT_EQ(pasted.pixelColor(0, 0), QColor(Qt::black));
  const QByteArray pdf = data->data(QStringLiteral("application/pdf"));
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_TRUE(test::StrokesDarkYellow(test::PdfContent(pdf)));
}

}  // namespace
}  // namespace nodra::app
