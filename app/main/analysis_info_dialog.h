#pragma once
// TAnalysisInfoDialog: "Informacje", the figures of the active project's
// compiled circuit, each right-aligned after its label; closed with "&OK".

#include <QDialog>
#include <vector>

#include "project/analysis_info.h"

class QLabel;
class QPushButton;
class QWidget;

namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

inline constexpr int kMsgInfoTitle = 70600;
inline constexpr int kMsgInfoProject = 70601;
inline constexpr int kMsgInfoElements = 70602;
inline constexpr int kMsgInfoNodes = 70603;
inline constexpr int kMsgInfoMatrix = 70604;
inline constexpr int kMsgInfoDatabase = 70605;
inline constexpr int kMsgInfoEquations = 70606;
inline constexpr int kMsgInfoBlocks = 70607;
inline constexpr int kMsgInfoSamples = 70608;
inline constexpr int kMsgInfoOk = 70609;

class TAnalysisInfoDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TAnalysisInfoDialog(const project::TAnalysisInfo& info, QWidget* parent = nullptr);

  // In the order shown: project, elements, nodes, matrix, database,
  // equations, blocks, samples.
  std::vector<QLabel*> Labels;
  std::vector<QLabel*> Values;
  QPushButton* btnOk;
};

// The command "Informacje...": true when desktop has a compiled circuit with
// at least one result buffer (null: false).
bool CanShowAnalysisInfo(project::TDesktop* desktop);
// Shows the dialog for desktop's circuit, or does nothing when there is none.
void ShowAnalysisInfo(project::TDesktop* desktop, QWidget* parent);

}  // namespace nodra::app
