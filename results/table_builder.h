#pragma once
// The exported results table of one plot window: a title line, then per run
// an optional repeat line, a header, one line per stored point and an empty
// line. Formulas are compiled and evaluated by the caller, so the table does
// not depend on how they are.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/simulation_data.h"
#include "ntl/extended.h"

namespace nodra::results {

// At most 15 significant digits without trailing zeros; plain notation unless
// the magnitude is below 0.00001 or has more than 15 integer digits, then
// mantissa, "E", the exponent with "-" only when negative (1E-7, 2.5E20).
// Independent of the process locale.
std::string FormatExportNumber(Extended value, char decimalSeparator = '.');

struct TExportFormulas {
  std::vector<std::string> Labels;  // one per formula, in the window's order
  // Whether formula f compiles for this run; one that does not gets no column.
  std::function<bool(std::size_t f, const engine::TDataBuffer& run)> Compiles;
  // Formula f at point p of the run; nullopt when the evaluation fails.
  std::function<std::optional<Extended>(std::size_t f, const engine::TDataBuffer& run, int32_t p)> Evaluate;
};

struct TExportOptions {
  char Separator = ' ';          // tab, space, comma or semicolon
  char DecimalSeparator = ',';   // '.' or ','
};

// Title and X column of the analysis kinds (texts of the message table).
std::string ExportTitle(uint8_t kind);
std::string ExportXColumn(uint8_t kind, const engine::TSimulationData& record);

// The order a window draws its runs in: newest first, the run chosen in the
// window's run list (if any) last. `taskBuffers` are in creation order.
std::vector<const engine::TDataBuffer*> ExportRunOrder(const std::vector<const engine::TDataBuffer*>& taskBuffers,
                                                       const engine::TDataBuffer* chosen);

// The lines of one window's table; `runs` in the order to write them.
std::vector<std::string> BuildExportTable(uint8_t kind, const engine::TSimulationData& record,
                                          const std::vector<const engine::TDataBuffer*>& runs,
                                          const TExportFormulas& formulas, const TExportOptions& options);

// The file text: every line ended by carriage return and line feed.
std::string JoinExportLines(const std::vector<std::string>& lines);

}  // namespace nodra::results
