// The analysis information window: its figures, and the menu command that
// opens it only for a compiled project with results.

#include "app/main/analysis_info_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "app/main/main_form.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "project/desktop.h"
#include "project/project_settings.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;

// Three elements on the three nodes Gnd, in and out, which are the counts the menu test expects.
constexpr const char* kRc = R"(include StdLibrary;
circuit Rc;
node Gnd = 0, in, out;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 1 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  C1 = C { #1 = out, #2 = Gnd, C = 100n }
}
)";

class AnalysisInfoDialogTest : public ::testing::Test {
 protected:
  // Polish messages are set so labels and values compare against the Polish text.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
  }
};

// Labels and Values are parallel lists; byte sizes get a " B" suffix, so 240 shows as "240 B".
TEST_F(AnalysisInfoDialogTest, ShowsEveryFigureRightAlignedAfterItsLabel) {
  project::TAnalysisInfo info;
  info.ProjectName = "Filtr.ntl";
  info.ElementCount = 3;
  info.NodeCount = 4;
  info.MatrixBytes = 240;
  info.DatabaseBytes = 12345;
  info.EquationCount = 5;
  info.BlockCount = 2;
  info.SampleCount = 1001;
  TAnalysisInfoDialog dialog(info);
  EXPECT_EQ(dialog.windowTitle(), "Informacje");
  EXPECT_EQ(dialog.btnOk->text(), "&OK");
  const struct {
    const char* label;
    const char* value;
  } rows[] = {
      {"Skompilowany projekt:", "Filtr.ntl"},
      {"Liczba elementów:", "3"},
      {"Liczba węzłów:", "4"},
      {"Wielkość macierzy układu:", "240 B"},
      {"Wielkość bazy danych układu:", "12345 B"},
      {"Liczba równań:", "5"},
      {"Łączna liczba bloków wynikowych:", "2"},
      {"Łączna liczba próbek we wszystkich blokach:", "1001"},
  };
  ASSERT_EQ(dialog.Labels.size(), std::size(rows));
  ASSERT_EQ(dialog.Values.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(dialog.Labels[i]->text(), QString::fromUtf8(rows[i].label));
    EXPECT_EQ(dialog.Values[i]->text(), QString::fromUtf8(rows[i].value));
    EXPECT_TRUE(dialog.Values[i]->alignment() & Qt::AlignRight);
  }
  dialog.show();
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AnalysisInfoDialogTest, CommandNeedsACompiledProjectWithResults) {
  // With no desktop the command is off, and ShowAnalysisInfo returns without opening a dialog.
  EXPECT_FALSE(CanShowAnalysisInfo(nullptr));
  ShowAnalysisInfo(nullptr, nullptr);  // nothing to show, no dialog
  test::TTempDir dir("analysis_info");
  const std::string file = dir.File("Filtr.ntl");
  std::ofstream(file, std::ios::binary) << kRc;
  // The settings give only text edit mode and no result windows.
  std::ofstream(project::SettingsFileOf(file), std::ios::binary) << "[Global]\r\nEditMode=Text\r\n";
  TRecordingUserInterface ui{TAnswer::No};
  TMainForm form(&ui, NODRA_BIN_DIR);
  QMdiSubWindow* first = form.OpenProject(QString::fromStdString(file));
  ASSERT_NE(first, nullptr);
  form.MdiArea().setActiveSubWindow(first);
  form.UpdateMenuItems();
  project::TDesktop* desktop = form.ActiveDesktop();
  ASSERT_NE(desktop, nullptr);
  QAction* info = form.Action(TCmd::AnalysisInfo);
  EXPECT_FALSE(info->isEnabled()) << "not compiled yet";

  // The action reflects the new state only after UpdateMenuItems runs again.
  ASSERT_TRUE(desktop->Recompile(project::TRecompileSender::Run, true));
  form.UpdateMenuItems();
  ASSERT_TRUE(info->isEnabled());
  QStringList shown;
  // The dialog is modal, so trigger blocks in its own event loop; this zero-delay timer fires
  // inside that loop, copies the shown values and clicks OK so trigger can return. If no modal
  // dialog appears, shown stays empty and the size check fails.
  QTimer::singleShot(0, [&shown] {
    auto* dialog = qobject_cast<TAnalysisInfoDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (QLabel* v : dialog->Values) shown << v->text();
    dialog->btnOk->click();
  });
  info->trigger();
  ASSERT_EQ(shown.size(), 8);
  EXPECT_EQ(shown[0], "Filtr.ntl");
  EXPECT_EQ(shown[1], "3");
  // Three nodes: Gnd, in and out.
  EXPECT_EQ(shown[2], "3");
  EXPECT_TRUE(shown[3].endsWith(" B"));
  EXPECT_TRUE(shown[4].endsWith(" B"));
  EXPECT_EQ(shown[6], "1") << "the operating point";
  // One block with one sample in all.
  EXPECT_EQ(shown[7], "1");
}

}  // namespace
}  // namespace nodra::app
