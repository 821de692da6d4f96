/*
 * Turns the export dialog's choices into one written text file. The Choose methods keep the two
 * separator groups consistent, and PrepareExport sets up the dialog as it opens. RunExport checks
 * the destination, asks BuildWindowTable for the lines of each exported window and writes them all
 * in one atomic write. BuildWindowTable gathers a window's runs, prepares its labels and wraps a
 * formula cache in the two callbacks that BuildExportTable reads its columns through.
 */
#include "results/export_job.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/result_adapters.h"
#include "ntl/atomic_file.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "results/measure_messages.h"

namespace nodra::results {

namespace fs = std::filesystem;

void TExportChoices::ChooseSeparator(TColumnSeparator separator) {
  Separator = separator;
  // A comma cannot serve as both separators. The comma column separator forces a decimal dot and
  // disables the decimal comma, and any other separator enables it again.
  if (separator == TColumnSeparator::Comma) {
    Decimal = TDecimalSeparator::Dot;
    DecimalCommaEnabled = false;
  } else {
    DecimalCommaEnabled = true;
  }
}

void TExportChoices::ChooseDecimal(TDecimalSeparator decimal) {
  Decimal = decimal;
  // The same coupling runs the other way: a decimal comma forces the semicolon separator.
  if (decimal == TDecimalSeparator::Comma) {
    Separator = TColumnSeparator::Semicolon;
    SeparatorCommaEnabled = false;
  } else {
    SeparatorCommaEnabled = true;
  }
}

TExportOptions TExportChoices::Options() const {
  TExportOptions o;
  switch (Separator) {
    case TColumnSeparator::Space: o.Separator = ' '; break;
    case TColumnSeparator::Tab: o.Separator = '\t'; break;
    case TColumnSeparator::Comma: o.Separator = ','; break;
    case TColumnSeparator::Semicolon: o.Separator = ';'; break;
  }
  o.DecimalSeparator = Decimal == TDecimalSeparator::Comma ? ',' : '.';
  return o;
}

void PrepareExport(TExportChoices& choices, const std::string& projectFile, bool activeIsGraphWindow) {
  // For example, a project file proj/a.prj gives proj/a.txt. With no project, the previous
  // destination stays.
  if (!projectFile.empty()) choices.Destination = fs::path(projectFile).replace_extension(".txt").string();
  choices.ActiveWindowEnabled = activeIsGraphWindow;
  // Without an active graph window, only the all-windows choice is left.
  choices.AllWindows = !activeIsGraphWindow;
}

namespace {

bool IsComplexKind(uint8_t kind) {
  // Every kind other than DC and transient compiles against the AC watch list.
  return kind != engine::kKindDC && kind != engine::kKindTransient;
}

// Whether the file can be created (or, when it exists, written) here.
bool CanCreate(const std::string& file) {
  std::error_code ec;
  const bool existed = fs::exists(file, ec);
  {
    // Append mode opens an existing file without truncating it.
    std::ofstream probe(file, std::ios::binary | std::ios::app);
    if (!probe) return false;
  }
  // The atomic write makes the file; a probe left empty would outlive a failure.
  if (!existed) fs::remove(file, ec);
  return true;
}

}  // namespace

std::vector<std::string> BuildWindowTable(const engine::TCircuit& circuit, const TExportWindow& window,
                                          const TExportOptions& options) {
  std::vector<const engine::TDataBuffer*> runs;
  if (circuit.Buffers)
    for (const auto& b : *circuit.Buffers)
      if (b->TaskId == window.TaskId && !engine::IsOperatingPoint(*b)) runs.push_back(b.get());
  if (runs.empty()) return {};
  // The first run's kind and data settle the table's form and the watch list used for every run.
  const engine::TDataBuffer& first = *runs.front();
  const engine::TWatchList& watches = IsComplexKind(first.Kind) ? circuit.ACWatches : circuit.DCWatches;

  std::vector<std::string> labels = window.Labels;
  // Labels are cut or padded to one per formula before the mark and empty labels are handled.
  labels.resize(window.Formulas.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i].starts_with('!')) labels[i].erase(0, 1);  // the failed-formula mark is not shown
    if (labels[i].empty()) labels[i] = window.Formulas[i];
  }
  engine::TFormulaCache cache(window.Formulas, watches);
  TExportFormulas columns;
  columns.Labels = labels;
  // Both callbacks capture cache by reference and are used only within the BuildExportTable call
  // below.
  columns.Compiles = [&](std::size_t f, const engine::TDataBuffer& run) { return cache.Get(f, run) != nullptr; };
  columns.Evaluate = [&](std::size_t f, const engine::TDataBuffer& run, int32_t p) -> std::optional<Extended> {
    try {
      return cache.Evaluate(f, run, p);
    } catch (const std::exception&) {
      return std::nullopt;  // an arithmetic fault is a "?" like any failed evaluation
    }
  };
  return BuildExportTable(first.Kind, first.Data, ExportRunOrder(runs, window.ChosenRun), columns, options);
}

TExportOutcome RunExport(const TExportChoices& choices, const engine::TCircuit& circuit,
                         const std::vector<TExportWindow>& windows, int active, IUserInterface& ui) {
  const std::string& file = choices.Destination;
  std::error_code ec;
  // Declining to overwrite returns before any other check, leaving the dialog open.
  if (!file.empty() && fs::exists(file, ec) &&
      ui.Ask(Msg(kMsgExportOverwrite), TButtons::YesNo) != TAnswer::Yes)
    return TExportOutcome::KeepOpen;
  // An empty name, a directory and a failed probe all report the same cannot-create message.
  if (file.empty() || fs::is_directory(file, ec) || !CanCreate(file)) {
    ui.ShowMessage(MsgWith(kMsgExportCannotCreate, file), TMsgKind::Error);
    return TExportOutcome::KeepOpen;
  }

  const TExportOptions options = choices.Options();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // When AllWindows is off, only the window at index active is exported.
    if (!choices.AllWindows && static_cast<int>(i) != active) continue;
    std::vector<std::string> table = BuildWindowTable(circuit, windows[i], options);
    lines.insert(lines.end(), table.begin(), table.end());
  }
  try {
    ntl::WriteFileAtomically(file, JoinExportLines(lines));
  } catch (const std::runtime_error&) {
    ui.ShowMessage(MsgWith(kMsgExportCannotCreate, file), TMsgKind::Error);
    return TExportOutcome::KeepOpen;
  }
  return TExportOutcome::Written;
}

}  // namespace nodra::results
