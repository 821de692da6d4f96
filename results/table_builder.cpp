/*
 * Turns stored runs into the lines of an export table and joins them into file text.
 * ExportRunOrder gives the run order, and BuildExportTable walks that order, calling the caller's
 * Compiles and Evaluate callbacks for each formula. JoinExportLines then ends every line with
 * CRLF, while ExportTitle and ExportXColumn map the analysis kind to message texts.
 */
#include "results/table_builder.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine_messages.h"
#include "ntl/messages.h"

namespace nodra::results {

std::string ExportTitle(uint8_t kind) {
  switch (kind) {
    case engine::kKindDC: return Msg(engine::kMsgKindDcParametric);
    case engine::kKindTransient: return Msg(engine::kMsgKindTransient);
    case engine::kKindFrequency: return Msg(engine::kMsgKindFrequency);
    case engine::kKindAcParametric: return Msg(engine::kMsgKindAcParametric);
    case engine::kKindFourier: return Msg(engine::kMsgKindFourier);
    // An unknown kind gives an empty title, so the table's first line is just ":".
    default: return "";
  }
}

std::string ExportXColumn(uint8_t kind, const engine::TSimulationData& record) {
  switch (kind) {
    case engine::kKindDC:
    // These kinds sweep a named parameter, so the X column is named after the record's parameter.
    case engine::kKindAcParametric: return record.Parameter;
    case engine::kKindTransient: return Msg(engine::kMsgColumnTime);
    case engine::kKindFrequency:
    case engine::kKindFourier: return Msg(engine::kMsgColumnFrequency);
    default: return "X";
  }
}

std::vector<const engine::TDataBuffer*> ExportRunOrder(const std::vector<const engine::TDataBuffer*>& taskBuffers,
                                                       const engine::TDataBuffer* chosen) {
  std::vector<const engine::TDataBuffer*> order;
  bool hasChosen = false;
  // Walking backwards puts the newest run first. Every copy of the chosen pointer is held back and
  // appended once at the end, and a chosen run absent from the list is not added. Example: A, B, C
  // with B chosen gives C, A, B.
  for (auto it = taskBuffers.rbegin(); it != taskBuffers.rend(); ++it) {
    if (*it == chosen)
      hasChosen = true;
    else
      order.push_back(*it);
  }
  if (hasChosen) order.push_back(chosen);
  return order;
}

std::vector<std::string> BuildExportTable(uint8_t kind, const engine::TSimulationData& record,
                                          const std::vector<const engine::TDataBuffer*>& runs,
                                          const TExportFormulas& formulas, const TExportOptions& options) {
  auto number = [&](Extended v) { return FormatExportNumber(v, options.DecimalSeparator); };
  std::vector<std::string> lines;
  lines.push_back(ExportTitle(kind) + ":");
  for (const engine::TDataBuffer* run : runs) {
    if (!run) continue;
    // The repeat line appears only when several runs are given, null entries included, and uses
    // the run's first secondary-parameter value.
    if (runs.size() > 1) lines.push_back(record.SecParameter + "=" + number(run->Data.SecParameterValue[0]) + ":");
    // Row by row, each line built once: the formulas that compile for
    // this run are found first.
    std::string header = ExportXColumn(kind, record);
    std::vector<std::size_t> shown;
    for (std::size_t f = 0; f < formulas.Labels.size(); ++f) {
      // Without a Compiles callback no formula gets a column, leaving only X.
      if (!formulas.Compiles || !formulas.Compiles(f, *run)) continue;
      shown.push_back(f);
      header += options.Separator;
      header += formulas.Labels[f];
    }
    lines.push_back(std::move(header));
    // Each line reserves the longest length seen so far, so most rows are built without
    // reallocating.
    std::size_t width = 0;
    for (int32_t p = 0; p < run->Count(); ++p) {
      std::string line;
      line.reserve(width);
      line += number(run->Point(p).X);
      for (std::size_t f : shown) {
        std::optional<Extended> v = formulas.Evaluate ? formulas.Evaluate(f, *run, p) : std::nullopt;
        line += options.Separator;
        // A failed or missing evaluation writes "?", so every row has as many fields as the
        // header.
        line += v ? number(*v) : "?";
      }
      width = std::max(width, line.size());
      lines.push_back(std::move(line));
    }
    lines.emplace_back();
  }
  return lines;
}

std::string JoinExportLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // Two extra bytes per line for CRLF let the whole text be built in one allocation.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace nodra::results
