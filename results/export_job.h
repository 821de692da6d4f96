#pragma once
// Exporting the curves of a project's graph windows as one text table: the
// choices of the export dialog with their coupling, the table of one window
// (shared with the batch program, so both write the same bytes) and the
// job that checks the destination and writes the file atomically.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "results/table_builder.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::results {

enum class TColumnSeparator : uint8_t { Space, Tab, Comma, Semicolon };
enum class TDecimalSeparator : uint8_t { Dot, Comma };

// The dialog's fields and radio buttons; kept from one use to the next.
struct TExportChoices {
  std::string Destination;
  bool AllWindows = false;
  bool ActiveWindowEnabled = true;
  TColumnSeparator Separator = TColumnSeparator::Space;
  TDecimalSeparator Decimal = TDecimalSeparator::Comma;
  bool SeparatorCommaEnabled = true;  // a decimal comma rules out the comma separator
  bool DecimalCommaEnabled = true;    // and the reverse

  // Clicking a button, with the coupling of the two groups.
  void ChooseSeparator(TColumnSeparator separator);
  void ChooseDecimal(TDecimalSeparator decimal);
  TExportOptions Options() const;
  bool operator==(const TExportChoices&) const = default;
};

// The dialog as it opens: the destination is the project file with ".txt"
// (kept when there is no project); only an active graph window can be
// exported alone.
void PrepareExport(TExportChoices& choices, const std::string& projectFile, bool activeIsGraphWindow);

// One graph window as the export sees it.
struct TExportWindow {
  int32_t TaskId = -1;
  std::vector<std::string> Formulas;
  std::vector<std::string> Labels;  // cut or padded to the formulas; empty means the formula
  const engine::TDataBuffer* ChosenRun = nullptr;  // the run list's choice, written last
};

// The lines of one window's table: its runs in drawing order, the formulas
// compiled against the DC or AC watch list of its kind. Empty when the
// circuit holds no buffer of the window's task.
std::vector<std::string> BuildWindowTable(const engine::TCircuit& circuit, const TExportWindow& window,
                                          const TExportOptions& options);

enum class TExportOutcome : uint8_t {
  Written,
  KeepOpen,  // the user declined to overwrite, or the file cannot be created
};

// "&OK": asks before overwriting, checks that the destination can be
// created, then writes the tables of every window (or only of the active
// one, `active` indexing `windows`) through a temporary file. The caller
// holds the simulation thread.
TExportOutcome RunExport(const TExportChoices& choices, const engine::TCircuit& circuit,
                         const std::vector<TExportWindow>& windows, int active, IUserInterface& ui);

}  // namespace nodra::results
