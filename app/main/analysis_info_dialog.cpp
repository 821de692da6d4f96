/*
 * Shows the figures of a project's compiled circuit in a fixed dialog and decides when they can be
 * shown. ShowAnalysisInfo holds the project's run, takes a snapshot with TAnalysisInfo::Of, wakes
 * the run and only then opens the modal dialog, so the simulation is not kept waiting while the
 * user reads.
 */
#include "app/main/analysis_info_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "app/main/language_module.h"
#include "project/desktop.h"

namespace nodra::app {

namespace {

QString Number(int64_t n) { return QString::number(n); }
// Sizes get a plain " B" suffix with no scaling, so 2048 is shown as "2048 B".
QString Bytes(int64_t n) { return QString::number(n) + QStringLiteral(" B"); }

}  // namespace

TAnalysisInfoDialog::TAnalysisInfoDialog(const project::TAnalysisInfo& info, QWidget* parent) : QDialog(parent) {
  setWindowTitle(AppText(kMsgInfoTitle));
  // A label message and a formatted value per row; this order is also the order of the grid rows
  // and of Labels and Values.
  const std::pair<int, QString> rows[] = {
      {kMsgInfoProject, QString::fromStdString(info.ProjectName)},
      {kMsgInfoElements, Number(info.ElementCount)},
      {kMsgInfoNodes, Number(info.NodeCount)},
      {kMsgInfoMatrix, Bytes(info.MatrixBytes)},
      {kMsgInfoDatabase, Bytes(info.DatabaseBytes)},
      {kMsgInfoEquations, Number(info.EquationCount)},
      {kMsgInfoBlocks, Number(info.BlockCount)},
      {kMsgInfoSamples, Number(info.SampleCount)},
  };
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(24);
  int row = 0;
  for (const auto& [id, value] : rows) {
    auto* label = new QLabel(AppText(id));
    auto* shown = new QLabel(value);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    grid->addWidget(shown, row, 1);
    Labels.push_back(label);
    Values.push_back(shown);
    ++row;
  }
  layout->addLayout(grid);
  btnOk = new QPushButton(AppText(kMsgInfoOk));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Fixed at the layout's size hint, so the dialog cannot be resized.
  setFixedSize(sizeHint());
}

bool CanShowAnalysisInfo(project::TDesktop* desktop) {
  return desktop && project::HasAnalysisInfo(desktop->Run.Circuit.get());
}

void ShowAnalysisInfo(project::TDesktop* desktop, QWidget* parent) {
  if (!desktop) return;
  project::TProjectRun& run = desktop->Run;
  // The simulation thread appends samples; count while it is held. A thread
  // waiting on the user cannot be held, and then nothing is shown. Wake
  // either way (a paused thread stays paused).
  std::optional<project::TAnalysisInfo> info;
  // If Hold fails, info stays empty and no dialog appears. The circuit is checked again here,
  // under the hold, instead of relying on an earlier check.
  if (run.Hold() && project::HasAnalysisInfo(run.Circuit.get()))
    info = project::TAnalysisInfo::Of(*run.Circuit, desktop->ProjectFile);
  // Runs whether or not Hold succeeded, and before the modal dialog opens.
  run.Wake();
  if (!info) return;
  TAnalysisInfoDialog dialog(*info, parent);
  dialog.exec();
}

}  // namespace nodra::app
