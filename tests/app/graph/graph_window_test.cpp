/*
 * Drives the main form's graph and value windows end to end on the shared offscreen application,
 * plus one pure check of the graph model's trace. The form tests write an RC low-pass project and
 * its settings file into a temporary folder, open it in a TMainForm, trigger analysis actions and
 * poll the event loop until SimulationDone. Results are then read from the window (image pixels,
 * plotted series, run list) and from the desktop's run buffers; the pause test brackets its buffer
 * reads with Run.Hold and Run.Wake. Dialogs are never shown: AnalysisCommands().Exec is replaced
 * by a lambda that fills them, and messages land in a recording interface that answers Yes.
 */
#include "app/graph/mdi_child_graphic.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QCheckBox>
#include <QMdiArea>
#include <QPainter>
#include <QTreeWidget>
#include <cmath>
#include <fstream>

#include "app/graph/analysis_dialogs.h"
#include "app/graph/graph_painter.h"
#include "app/graph/graph_windows.h"
#include "app/graph/watch_dialogs.h"
#include "app/main/main_form.h"
#include "engine/sim_thread.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

// Binary mode keeps the \r\n line ends exactly as written; the temporary stream flushes and closes
// at the end of the statement.
void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

// An RC low-pass driven by a 1 kHz sine.
const char* kProject =
    "include StdLibrary;\r\ncircuit RC;\r\nnode Gnd = 0;\r\nnode In, Out;\r\nfloat Rf = 1k;\r\n{\r\n"
    "  V1 = Vsin { #1 = In, #2 = Gnd, AC = 1, FREQ = 1k }\r\n  R1 = R { #1 = In, #2 = Out, R = Rf }\r\n"
    "  C1 = C { #1 = Out, #2 = Gnd, C = 100n }\r\n}\r\n";

// Settings with one result window, R0, running from 0 to stop; Out:V is listed before In:V, which
// the F9 test relies on for the yellow and red curves. extra is appended after R0's keys, so it
// lands in that section.
std::string TransientWindowIni(const std::string& stop, const std::string& extra = "") {
  return "[Global]\r\nEditMode=Text\r\nResultWindows=R0@\r\n[R0]\r\nCoord=0 0 500 320\r\nAnType=2\r\nXStart=0\r\n"
         "XStop=" + stop + "\r\nMinSampleCount=100\r\nBiasPtStart=1\r\nTaskRelationKey=1\r\nVarNames=Out:V@In:V@\r\n" +
         extra;
}

// Runs the event loop until every task is done (or the time runs out).
bool WaitIdle(TMainForm& form, int ms = 60000) {
  // Polls in slices of up to 20 ms; once done, one more processEvents handles what the finishing
  // run posted before the caller looks. Returns false if ms pass first.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (form.SimulationDone()) {
      QApplication::processEvents();
      return true;
    }
  }
  return false;
}

// Compares RGB only, masking out alpha, and scans just the first height rows (or fewer if the
// image is shorter), so rows below the plot do not count.
int CountColour(const QImage& image, QRgb colour, int height) {
  int n = 0;
  for (int y = 0; y < std::min(height, image.height()); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
  return n;
}

class GraphWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
  }
  // Every question is answered Yes and every message is kept in entries, which the pause test
  // reads back.
  TRecordingUserInterface ui{TAnswer::Yes};
};

// A whole curve through the pixel-column collapse paints exactly the pixels
// of the same points drawn one segment each.
TEST_F(GraphWindowTest, ColumnCollapsePaintsTheSamePixels) {
  struct Case {
    const char* name;
    int points;
    double (*y)(double);
  } cases[] = {
      {"fast sine, many points per column", 20000, [](double x) { return std::sin(x * 700); }},
      {"slow ramp, fewer points than columns", 150, [](double x) { return x; }},
      {"noise", 5000, [](double x) { return std::fmod(x * 7919.123, 1.0); }},
      {"steps", 3000, [](double x) { return std::floor(x * 5); }},
  };
  for (const auto& c : cases) {
    results::TSeries s;
    for (int i = 0; i < c.points; ++i) {
      // x runs evenly from 0 to 1 inclusive; with 150 points the step is 1/149, so points must be
      // at least 2.
      const double x = static_cast<double>(i) / (c.points - 1);
      s.X.push_back(x);
      s.Y.push_back(c.y(x));
      s.Valid.push_back(1);
    }
    project::TPlotWindow w;
    w.Settings.XPos = 0.5L, w.Settings.XDiv = 0.1L, w.Settings.XDivCount = 10;
    w.Settings.YPos = 0.5L, w.Settings.YDiv = 0.15L, w.Settings.YDivCount = 10;
    results::TGraphModel m(w);
    m.W = 300, m.H = 200;
    auto paint = [&](const std::vector<results::TPolyline>& lines) {
      // One pixel wider and taller than the model, so lines on x = W or y = H still land inside
      // the image.
      QImage image(m.W + 1, m.H + 1, QImage::Format_RGB32);
      image.fill(Qt::black);
      QPainter p(&image);
      p.setPen(QPen(Qt::yellow, 1));
      for (const auto& line : lines) {
        // A one-point polyline would draw nothing in the loop below, so it is plotted as a dot.
        if (line.size() == 1) p.drawPoint(line[0].X, line[0].Y);
        for (size_t i = 1; i < line.size(); ++i) p.drawLine(line[i - 1].X, line[i - 1].Y, line[i].X, line[i].Y);
      }
      return image;
    };
    const QImage plain = paint(m.TracePlain(s));
    const QImage collapsed = paint(m.Trace(s));
    // Whole-image equality: the collapse may drop points only where no pixel changes.
    EXPECT_EQ(plain, collapsed) << c.name;
    // Guards against both images being equally empty.
    EXPECT_GT(CountColour(collapsed, qRgb(255, 255, 0), m.H + 1), 0) << c.name;
  }
}

// F9 on a project whose settings hold a transient window: the window opens,
// the run finishes on the simulation thread and the plot shows the first
// curve in yellow on black; the settings survive closing and reopening.
TEST_F(GraphWindowTest, RunFromF9ShowsTheStoredWindowsCurves) {
  TTempDir dir("graph_f9");
  const std::string project = dir.File("rc.ntl");
  WriteFile(project, kProject);
  // A 3 ms stop: three periods of the 1 kHz source.
  WriteFile(dir.File("rc.ini"), TransientWindowIni("0.003"));
  {
    TMainForm form(&ui, NODRA_BIN_DIR);
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(form.OpenProject(QString::fromStdString(project)));
    project::TDesktop* d = form.ActiveDesktop();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->Run.PlotWindows.size(), 1u);
    ASSERT_TRUE(form.Action(TCmd::AnalysisRun)->isEnabled());
    form.Action(TCmd::AnalysisRun)->trigger();
    ASSERT_TRUE(WaitIdle(form));
    form.RefreshGraphWindows();
    std::vector<TMDIChildGraphic*> graphs;
    for (QMdiSubWindow* w : form.MdiArea().subWindowList())
      if (auto* g = qobject_cast<TMDIChildGraphic*>(w)) graphs.push_back(g);
    ASSERT_EQ(graphs.size(), 1u);
    TMDIChildGraphic& g = *graphs.front();
    EXPECT_TRUE(g.AllComplete());
    EXPECT_GT(g.PointsDrawn(), 100);
    const QImage& image = g.Image();
    // Pixel (2, 2) sits in the corner, away from the curves.
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0u) << "black background";
    EXPECT_GT(CountColour(image, qRgb(255, 255, 0), g.Model().H), 50) << "the first curve in yellow";
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0), g.Model().H), 50) << "the second in red";
    ASSERT_EQ(g.PlottedSeries().size(), 2u);
    EXPECT_EQ(g.PlottedSeries()[0].Series->ErrorCode, 0);
    // The user's view: zoomed in on X.
    form.MdiArea().setActiveSubWindow(&g);
    EXPECT_TRUE(form.Action(TCmd::AnalysisRepeat)->isEnabled());
    EXPECT_TRUE(form.Action(TCmd::AnalysisFourier)->isEnabled()) << "a transient window can be transformed";
    // Zoom and curve index 1 are the view the reopened form must find; SaveSettings must return no
    // value for the test to go on.
    g.Model().ZoomIn(true);
    g.SelectFormula(1);
    ASSERT_TRUE(d->SaveSettings() == std::nullopt);
  }
  // Reopened: the window with its view and selection, its results from the results file.
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.show();
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(project)));
  project::TDesktop* d = form.ActiveDesktop();
  ASSERT_EQ(d->Run.PlotWindows.size(), 1u);
  const project::TPlotWindow& w = *d->Run.PlotWindows.front();
  EXPECT_TRUE(w.Settings.IsOldWindow);
  // SelectedGraph 1 is the curve picked by SelectFormula(1) before saving.
  EXPECT_EQ(w.Settings.SelectedGraph, 1);
  EXPECT_EQ(w.Settings.VarNames, (std::vector<std::string>{"Out:V", "In:V"}));
  ASSERT_TRUE(d->Run.Circuit);
  // Waiting first lets the stored results finish loading before the buffers are summed.
  ASSERT_TRUE(WaitIdle(form));
  int32_t points = 0;
  // Buffers of other tasks, such as the operating point, are skipped by matching TaskId.
  for (const auto& b : *d->Run.Circuit->Buffers)
    if (b->TaskId == w.TaskId) points += b->Count();
  EXPECT_GT(points, 100) << "the stored results came back";
}

// Pause and resume through the tool bar button, then extend the finished
// transient: the same buffer continues to the new stop.
TEST_F(GraphWindowTest, PauseResumeAndExtendRange) {
  TTempDir dir("graph_pause");
  const std::string project = dir.File("rc.ntl");
  WriteFile(project, kProject);
  // Many samples, so the run lasts several slices.
  std::string ini = TransientWindowIni("0.05");
  // 18 is the length of "MinSampleCount=100", replaced whole so the run spans several slices.
  ini.replace(ini.find("MinSampleCount=100"), 18, "MinSampleCount=20000");
  WriteFile(dir.File("rc.ini"), ini);
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.show();
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(project)));
  project::TDesktop* d = form.ActiveDesktop();
  form.Action(TCmd::AnalysisRun)->trigger();
  // Paused right after starting, before the run can finish.
  form.PauseAction()->trigger();
  EXPECT_TRUE(form.SimThread().IsPaused());
  // Hold must succeed before the buffers are read; Wake releases the run afterwards.
  ASSERT_TRUE(d->Run.Hold());
  const int32_t task = d->Run.PlotWindows.front()->TaskId;
  auto count = [&] {
    int32_t n = 0;
    for (const auto& b : *d->Run.Circuit->Buffers)
      if (b->TaskId == task) n += b->Count();
    return n;
  };
  const int32_t paused = count();
  d->Run.Wake();
  // Twenty rounds of up to 10 ms give the simulation thread time to advance if the pause did not
  // hold.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(d->Run.Hold());
  EXPECT_EQ(count(), paused) << "nothing computed while paused";
  d->Run.Wake();
  // The second trigger of the same action resumes.
  form.PauseAction()->trigger();
  EXPECT_FALSE(form.SimThread().IsPaused());
  // A longer limit for 20000 samples over 50 ms.
  ASSERT_TRUE(WaitIdle(form, 120000));
  ASSERT_TRUE(d->Run.Hold());
  // back() is the transient's buffer, read after the operating point's.
  ASSERT_EQ(d->Run.Circuit->Buffers->size(), 2u) << "the operating point and the transient";
  const engine::TDataBuffer* buffer = d->Run.Circuit->Buffers->back().get();
  EXPECT_GE(buffer->LastX(), 50e-3L);
  const int32_t before = buffer->Count();
  // Released before the extend command, which continues the same run.
  d->Run.Wake();

  TMDIChildGraphic* g = nullptr;
  for (QMdiSubWindow* w : form.MdiArea().subWindowList())
    if ((g = qobject_cast<TMDIChildGraphic*>(w))) break;
  ASSERT_TRUE(g);
  form.MdiArea().setActiveSubWindow(g);
  // The dialog's edit takes the new stop; an unreadable one is refused first.
  int shown = 0;
  // The first call fills "lots", which is refused, the second "60m"; any other dialog gets false.
  form.AnalysisCommands().Exec = [&shown](QDialog& dialog) {
    auto* extend = qobject_cast<TExtendRangeDialog*>(&dialog);
    if (!extend) return false;
    extend->NewStop->setText(++shown == 1 ? QStringLiteral("lots") : QStringLiteral("60m"));
    return true;
  };
  form.Action(TCmd::AnalysisExtend)->trigger();
  EXPECT_EQ(shown, 2) << "the dialog opened again after the refusal";
  std::string lastMessage;
  for (const auto& e : ui.entries)
    if (e.type == TRecordingUserInterface::Entry::Message) lastMessage = e.text;
  // The last recorded Message entry must equal that catalogue text.
  EXPECT_EQ(lastMessage, Msg(65648));
  ASSERT_TRUE(WaitIdle(form));
  ASSERT_TRUE(d->Run.Hold());
  // Still two buffers: the transient continued instead of starting a new one.
  ASSERT_EQ(d->Run.Circuit->Buffers->size(), 2u) << "the same buffer continued";
  buffer = d->Run.Circuit->Buffers->back().get();
  EXPECT_GE(buffer->LastX(), 60e-3L);
  EXPECT_GT(buffer->Count(), before);
  d->Run.Wake();
}

// A transient repeated over three resistor values: three runs in one
// window, the run list with their values, the most recent chosen.
TEST_F(GraphWindowTest, RepeatedTaskShowsItsRunList) {
  TTempDir dir("graph_repeat");
  const std::string project = dir.File("rc.ntl");
  WriteFile(project, kProject);
  // No result windows are stored; the Transient action creates the window.
  WriteFile(dir.File("rc.ini"), "[Global]\r\nEditMode=Text\r\nDCDefaultVarList=Out:V@In:V@\r\n");
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.show();
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(project)));
  project::TDesktop* d = form.ActiveDesktop();
  // Fills the sweep: 0 to 2 ms with 50 samples, repeated with Rf at 500, 1000 and 2000.
  form.AnalysisCommands().Exec = [](QDialog& dialog) {
    if (auto* sweep = qobject_cast<TSweepSetup*>(&dialog)) {
      sweep->Start->setText("0");
      sweep->Stop->setText("2m");
      sweep->SampleCount->setText("50");
      sweep->Repeat->setChecked(true);
      sweep->Record.SecParameter = "Rf";
      sweep->Record.SecParameterCount = 3;
      sweep->Record.SecParameterValue[0] = 500;
      sweep->Record.SecParameterValue[1] = 1000;
      sweep->Record.SecParameterValue[2] = 2000;
      return true;
    }
    return false;
  };
  form.Action(TCmd::AnalysisTransient)->trigger();
  ASSERT_TRUE(WaitIdle(form));
  form.RefreshGraphWindows();
  ASSERT_EQ(d->Run.PlotWindows.size(), 1u);
  TMDIChildGraphic* g = nullptr;
  for (QMdiSubWindow* w : form.MdiArea().subWindowList())
    if ((g = qobject_cast<TMDIChildGraphic*>(w))) break;
  ASSERT_TRUE(g);
  QComboBox* runs = g->RunList();
  ASSERT_FALSE(runs->isHidden());
  ASSERT_EQ(runs->count(), 3);
  // Runs are listed newest first: 2000 shows as "2k" at index 0, 500 at index 2.
  EXPECT_EQ(runs->itemText(0), "2k") << "the most recent run first";
  EXPECT_EQ(runs->itemText(2), "500");
  EXPECT_EQ(runs->currentIndex(), 0);
  // Every run is plotted, the chosen one last.
  ASSERT_EQ(g->PlottedSeries().size(), 6u);
  EXPECT_EQ(g->PlottedSeries().back().Run, 0);
  // Filling a dialog from this window: its own record, with repetition on.
  TSweepSetup& sweep = *form.AnalysisCommands().Sweep;
  // Although "0" and "1" are passed, Stop shows the record's 2m, and Repeat comes from the record
  // too.
  sweep.Fill(engine::kKindTransient, &g->PlotWindow().Record, d->Run.Defaults.DefaultTask, "0", "1", {"Rf"});
  EXPECT_EQ(sweep.Stop->text(), "2m");
  EXPECT_TRUE(sweep.Repeat->isChecked());
  EXPECT_FALSE(sweep.SeparateWindow->isChecked());
  EXPECT_TRUE(sweep.SeparateWindow->isEnabled());
}

// "Stałoprądowa" opens the DC value window with the operating point's values.
TEST_F(GraphWindowTest, OperatingPointFillsTheDcValueWindow) {
  TTempDir dir("graph_dc");
  const std::string project = dir.File("rc.ntl");
  WriteFile(project, kProject);
  // Three names, the last of which is no variable of the circuit.
  WriteFile(dir.File("rc.ini"), "[Global]\r\nEditMode=Text\r\nDCVarList=In:V@Out:V@bad:V@\r\n");
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.show();
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(project)));
  form.Action(TCmd::AnalysisDc)->trigger();
  TWatchDialog* watch = nullptr;
  for (QMdiSubWindow* w : form.MdiArea().subWindowList())
    if ((watch = qobject_cast<TWatchDialog*>(w))) break;
  ASSERT_TRUE(watch);
  ASSERT_EQ(watch->List->topLevelItemCount(), 3);
  EXPECT_EQ(watch->List->topLevelItem(0)->text(0), "In:V");
  EXPECT_EQ(watch->List->topLevelItem(0)->text(1), "0");
  // The third row shows the Msg(71098) text in place of a value.
  EXPECT_EQ(watch->List->topLevelItem(2)->text(1), QString::fromStdString(Msg(71098)));
  project::TDesktop* d = form.ActiveDesktop();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->WatchWindow.has_value());
  // Closed, then asked for again: it comes back.
  watch->close();
  // Closing the window clears the desktop's WatchWindow.
  EXPECT_FALSE(d->WatchWindow.has_value());
  for (QMdiSubWindow* w : form.MdiArea().subWindowList())
    if (!w->isHidden()) form.MdiArea().setActiveSubWindow(w);
  ASSERT_TRUE(form.Action(TCmd::AnalysisDc)->isEnabled());
  form.Action(TCmd::AnalysisDc)->trigger();
  // The same dialog object is shown again, not a new one.
  EXPECT_FALSE(watch->isHidden());
  EXPECT_TRUE(d->WatchWindow.has_value());
}

}  // namespace
}  // namespace nodra::app
