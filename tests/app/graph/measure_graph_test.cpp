// Measuring on a real graph window: the coordinates bar after F9, the curve
// searches and keys, export bytes against nodra-cli run, printing to PDF and
// the clipboard.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/graph/coordinates_bar.h"
#include "app/graph/graph_cursors.h"
#include "app/graph/graph_measure.h"
#include "app/graph/mdi_child_graphic.h"
#include "app/main/main_form.h"
#include "engine/sim_thread.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "results/export_job.h"
#include "results/graph_model.h"
#include "tests/app/app_test_support.h"
#include "tests/app/graph/pdf_content.h"

namespace nodra::app {
namespace {

using results::TCoordField;
using results::TSearchMode;

// A 1 kHz sine through a fast RC low-pass: out follows in with a small lag.
constexpr const char* kSine = R"(include StdLibrary;
circuit Sine;
node Gnd = 0, in, out;
{
  V1 = Vsin { #1 = in, #2 = Gnd, AC = 1, FREQ = 1k }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 10n }
}
)";
constexpr const char* kSineIni =
    "[Global]\r\nEditMode=Text\r\nResultWindows=R0@\r\n[R0]\r\nCoord=10 10 560 340\r\nAnType=2\r\nXStart=0\r\n"
    "XStop=0.002\r\nBiasPtStart=0\r\nMinSampleCount=400\r\nTaskRelationKey=4\r\nVarNames=out:V@in:V@\r\n"
    "VarLabels=Vout@@\r\n";

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MeasureGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    SetLanguage(TLanguage::Polish);
    project_ = dir_.File("sine.ntl");
    std::ofstream(project_, std::ios::binary) << kSine;
    std::ofstream(dir_.File("sine.ini"), std::ios::binary) << kSineIni;
  }

  // Opens the project, runs F9 and waits for the finished plot.
  TMDIChildGraphic* RunProject(TMainForm& form) {
    form.resize(900, 600);
    form.show();
    if (!form.OpenProject(QString::fromStdString(project_))) return nullptr;
    form.Action(TCmd::AnalysisRun)->trigger();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      std::vector<TMDIChildGraphic*> graphs = form.Measure().GraphWindows();
      if (!graphs.empty() && !form.SimThread().Progress().Busy) {
        graphs.front()->Redraw(true);
        if (graphs.front()->AllComplete()) {
          form.MdiArea().setActiveSubWindow(graphs.front());
          QApplication::processEvents();
          return graphs.front();
        }
      }
    }
    return nullptr;
  }

  test::TTempDir dir_{"measure_graph"};
  std::string project_;
  TRecordingUserInterface ui_{TAnswer::Yes};
};

TEST_F(MeasureGraphTest, CoordinatesBarFollowsTheGraphAndMeasures) {
  // Key events carry a device of their own: the program-wide default one
  // would outlive the application.
  QInputDevice keyboard(QStringLiteral("test keyboard"), 2, QInputDevice::DeviceType::Keyboard);
  TMainForm form(&ui_, NODRA_BIN_DIR);
  TMDIChildGraphic* graph = RunProject(form);
  ASSERT_NE(graph, nullptr);
  TCoordinates& bar = form.Measure().Bar();
  auto* cursors = dynamic_cast<TGraphCursors*>(bar.Target());
  ASSERT_NE(cursors, nullptr);
  EXPECT_EQ(&cursors->Window(), graph);
  EXPECT_TRUE(cursors->CursorMode());
  EXPECT_TRUE(bar.TracingButton()->isEnabled());
  EXPECT_FALSE(bar.SearchButton(TSearchMode::Maximum)->isEnabled());

  // Tracing selects the first formula; the maximum of the first period.
  bar.TracingButton()->click();
  EXPECT_EQ(graph->PlotWindow().Settings.SelectedGraph, 0);
  bar.SearchButton(TSearchMode::Maximum)->click();
  const results::TPlotCursors& c = cursors->Cursors();
  EXPECT_GT(c.X1, 0.25e-3L);  // behind the source's peak by the RC lag
  EXPECT_LT(c.X1, 0.32e-3L);
  EXPECT_GT(c.Y1, 0.95L);
  EXPECT_LT(c.Y1, 1.0L);
  EXPECT_EQ(bar.Field(TCoordField::X1)->text().toStdString(), ntl::FormatScaled(c.X1, 6));
  // Cursor 1 is drawn: a dotted vertical line through the plot at X1.
  const results::TGraphModel& m = graph->Model();
  const std::optional<double> sx = m.ScreenX(c.X1, results::TGraphModel::kCursorLimit);
  ASSERT_TRUE(sx);
  const QImage image = graph->Image();
  int lit = 0;
  for (int y = 0; y < m.H; ++y) lit += image.pixelColor(static_cast<int>(std::lround(*sx)), y).lightness() > 200;
  EXPECT_GT(lit, m.H / 4);
  // The cursors are the window's keys.
  EXPECT_EQ(graph->PlotWindow().Settings.CursorX1, c.X1);
  EXPECT_EQ(graph->PlotWindow().Settings.CursorY1, c.Y1);

  // Enter in the plot puts cursor 2 on cursor 1; a level typed into Y1 moves
  // cursor 1 to the next crossing: from the peak down to 0.5.
  QWidget* box = graph->findChild<QWidget*>(QStringLiteral("PaintBox"));
  ASSERT_NE(box, nullptr);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
  QApplication::sendEvent(box, &enter);
  EXPECT_EQ(c.X2, c.X1);
  const Extended peak = c.X1;
  bar.Field(TCoordField::Y1)->setText(QStringLiteral("500m"));
  bar.ApplyButton()->click();
  EXPECT_NEAR(static_cast<double>(c.Y1), 0.5, 1e-12);
  EXPECT_GT(c.X1, peak);
  EXPECT_NEAR(static_cast<double>(std::sin(2 * M_PI * 1000 * (c.X1 - (peak - 0.25e-3L)))), 0.5, 0.02);

  // Arrow keys move cursor 1 along the curve by one pixel.
  const Extended before = c.X1;
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 0, 0, 0, QString(), false, 1, &keyboard);
  QApplication::sendEvent(box, &right);
  EXPECT_GT(c.X1, before);
  EXPECT_LT(c.X1 - before, 0.002L / 100);
  EXPECT_TRUE(bar.Model().Marks.Horizontal);
  EXPECT_TRUE(c.Slope.has_value());

  // Hiding the bar switches cursor mode off.
  form.Action(TCmd::ViewToolbarCoordinates)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(cursors->CursorMode());
  EXPECT_EQ(bar.Target(), nullptr);
}

TEST_F(MeasureGraphTest, ExportPrintAndCopy) {
  TMainForm form(&ui_, NODRA_BIN_DIR);
  TMDIChildGraphic* graph = RunProject(form);
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(form.Action(TCmd::AnalysisExport)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::FilePrintGraph)->isEnabled());
  EXPECT_TRUE(form.Action(TCmd::EditCopy)->isEnabled());

  // The desktop's export with tab and decimal point writes the bytes of nodra-cli run.
  project::TDesktop& desktop = graph->Desktop();
  int active = -1;
  const std::vector<results::TExportWindow> windows = form.Measure().ExportWindows(desktop, &active);
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(active, 0);
  results::TExportChoices choices;
  choices.Destination = dir_.File("desktop.txt");
  choices.ChooseSeparator(results::TColumnSeparator::Tab);
  choices.ChooseDecimal(results::TDecimalSeparator::Dot);
  TRecordingUserInterface quiet;
  ASSERT_TRUE(desktop.Run.Hold());
  ASSERT_EQ(results::RunExport(choices, *desktop.Run.Circuit, windows, active, quiet), results::TExportOutcome::Written);
  desktop.Run.Wake();
  const std::string exported = ReadAll(choices.Destination);
  EXPECT_NE(exported.find("Czas\tVout\tin:V\r\n"), std::string::npos);
  const std::string cli = std::string(NODRA_BIN_DIR) + "/nodra-cli --lang pl run " + project_ + " --quiet -o " +
                          dir_.path.string();
  ASSERT_EQ(std::system(cli.c_str()), 0);
  EXPECT_EQ(ReadAll(dir_.File("sine-R0.txt")), exported);

  // Printed to PDF: the plot in the print palette (first curve B0B000).
  QPrinter& printer = form.Measure().Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir_.File("plot.pdf")));
  ASSERT_TRUE(form.Measure().PrintGraph(*graph));
  EXPECT_EQ(printer.docName(), QStringLiteral("Wykres Nodra - sine.ntl"));
  QFile pdf(QString::fromStdString(dir_.File("plot.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(test::StrokesDarkYellow(test::PdfContent(pdf.readAll())));

  // Copied: the clipboard holds the plot's image at its size, and a PDF.
  form.Action(TCmd::EditCopy)->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), graph->Image().size());
  EXPECT_TRUE(data->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
}

}  // namespace
}  // namespace nodra::app
