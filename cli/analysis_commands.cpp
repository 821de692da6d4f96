// `nodra-cli op | dc | tran | ac | acparam | fourier`: compile a project,
// prepare its circuit as a run does, compute one task and print its values
// (op) or its table (the others).

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "cli/analysis_messages.h"
#include "cli/cli_messages.h"
#include "cli/commands.h"
#include "cli/error_report.h"
#include "cli/progress_line.h"
#include "engine/analysis_messages.h"
#include "engine/configuration.h"
#include "engine/engine_hooks.h"
#include "engine/fft.h"
#include "cli/project_session.h"
#include "engine/result_adapters.h"
#include "engine/run_pipeline.h"
#include "ntl/atomic_file.h"
#include "ntl/expression.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/loader_messages.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/scaled.h"
#include "results/table_builder.h"

namespace nodra::cli {

namespace {

using engine::TCircuit;
using engine::TDataBuffer;

// Selects which options are accepted, how many numbers follow and what they mean, and the kind of
// task created.
enum class TAnalysis { Op, Dc, Tran, Ac, AcParam, Fourier };

// The parameter as typed and its parsed values; the name is looked up in the circuit only after
// compiling.
struct TRepeat {
  std::string Parameter;
  std::vector<Extended> Values;
};

struct TAnalysisOptions {
  std::vector<std::string> Positional;
  // The -f texts in the order given; when empty, default columns are used, or every DC watch for
  // op.
  std::vector<std::string> Formulas;
  std::optional<TRepeat> Repeat;
  engine::TConfiguration Config;
  char Separator = '\t';
  char Decimal = '.';
  std::string Output;  // empty: standard output
  bool ZeroStart = false;
  bool Log = false;  // logarithmic frequency sweep
  bool Quiet = false;  // no progress line
};

// The options of the analysis commands; the text of what is wrong, or nullopt.
std::optional<std::string> ParseOptions(TAnalysis analysis, const std::vector<std::string>& args,
                                        TAnalysisOptions& o) {
  // Set when --decimal appears, so the clash check below names the option the user actually gave.
  bool decimalGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone '-', or a minus before a digit or a point, is a value: -5 and -.5 stay positional
    // while -f is an option.
    if (a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9') || a[1] == '.') {
      o.Positional.push_back(a);  // also negative numbers
      continue;
    }
    std::string option = a;
    std::string value;
    bool inlineValue = false;
    // Only long options accept --name=value; -o=x stays whole, matches nothing and is reported as
    // it stands.
    if (auto eq = a.find('='); eq != std::string::npos && a.starts_with("--")) {
      option = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    // Uses the inline value, or consumes the next argument and advances i; false when nothing is
    // left.
    auto take = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (option == "-f" || option == "--formula") {
      if (!take()) return option;
      o.Formulas.push_back(value);
    } else if (option == "--repeat" && analysis != TAnalysis::Op) {
      if (!take()) return option;
      auto eq = value.find('=');
      // A name is needed before '='; both a missing '=' and =1,2 are rejected with the whole
      // option.
      if (eq == std::string::npos || eq == 0) return option + " " + value;
      TRepeat r;
      r.Parameter = value.substr(0, eq);
      // Every comma-separated item must parse as a scaled number; one bad item rejects the option.
      for (const std::string& item : ntl::SplitList(value.substr(eq + 1), ',')) {
        auto v = ntl::ParseScaledField(item);
        if (!v) return option + " " + value;
        r.Values.push_back(*v);
      }
      if (r.Values.empty()) return option + " " + value;
      // The count check returns its own message, which is passed on instead of the option text.
      if (auto tooMany = engine::CheckRepeatValueCount(r.Values.size())) return *tooMany;
      o.Repeat = std::move(r);
    } else if (option == "--set") {
      // A missing value and a rejected assignment give the same message.
      if (!take() || engine::SetSettingAssignment(o.Config, value) != engine::TSetResult::Ok)
        return option + " " + value;
    } else if (option == "--sep") {
      if (!take()) return option;
      if (value == "tab") o.Separator = '\t';
      else if (value == "space") o.Separator = ' ';
      else if (value == "comma") o.Separator = ',';
      else if (value == "semicolon") o.Separator = ';';
      else return option + " " + value;
    } else if (option == "--decimal") {
      if (!take()) return option;
      if (value == "dot") o.Decimal = '.';
      else if (value == "comma") o.Decimal = ',';
      else return option + " " + value;
      decimalGiven = true;
    } else if (option == "-o" || option == "--output") {
      // An empty file name is refused, since an empty Output means standard output.
      if (!take() || value.empty()) return option;
      o.Output = value;
    } else if (option == "--zero-start" && (analysis == TAnalysis::Tran || analysis == TAnalysis::Fourier) &&
               !inlineValue) {
      o.ZeroStart = true;
    } else if (option == "--log" && analysis == TAnalysis::Ac && !inlineValue) {
      o.Log = true;
    } else if (option == "--quiet" && !inlineValue) {
      o.Quiet = true;
    } else {
      return a;
    }
  }
  // A comma would separate columns and decimals alike.
  if (o.Separator == ',' && o.Decimal == ',') return decimalGiven ? "--decimal comma" : "--sep comma";
  return std::nullopt;
}


// Node voltages of the top-level circuit: watches "NAME:V" without a path.
std::vector<std::string> TopLevelVoltages(const engine::TWatchList& watches) {
  std::vector<std::string> names;
  for (const engine::TWatch& w : watches)
    if (w.Name.ends_with(":V") && w.Name.find('.') == std::string::npos) names.push_back(w.Name);
  return names;
}

std::string OperatingPointLines(TCircuit& circuit, const TAnalysisOptions& o) {
  std::string text;
  // The operating point is read from the first buffer, and its last point holds the values.
  const TDataBuffer& op = *circuit.Buffers->front();
  auto line = [&](const std::string& label, std::optional<Extended> value) {
    text += label;
    text += o.Separator;
    text += value ? results::FormatExportNumber(*value, o.Decimal) : "?";
    text += '\n';
  };
  if (o.Formulas.empty()) {
    for (const engine::TWatch& w : circuit.DCWatches) {
      std::optional<Extended> value;
      // An empty buffer, or a watch without a value, prints ?.
      if (op.Count() > 0)
        if (auto v = w.ValueAt(op.Point(op.Count() - 1))) value = v->Re;
      line(w.Name, value);
    }
    return text;
  }
  // Given formulas replace the watch list, one line each, evaluated at the last point.
  engine::TFormulaCache cache(o.Formulas, circuit.DCWatches);
  for (size_t f = 0; f < o.Formulas.size(); ++f) line(o.Formulas[f], cache.Evaluate(f, op, op.Count() - 1));
  return text;
}

// The table of every run of a task; empty when the task was dropped.
std::vector<std::string> TableLines(TCircuit& circuit, int32_t taskId, const TAnalysisOptions& o) {
  // One buffer per run of the task, for example one per repeat value; the first one sets the kind
  // and data of the table.
  std::vector<const TDataBuffer*> taskBuffers;
  for (const auto& b : *circuit.Buffers)
    if (b->TaskId == taskId) taskBuffers.push_back(b.get());
  if (taskBuffers.empty()) return {};
  const TDataBuffer& task = *taskBuffers.front();
  // Complex results are read through the AC watches; by default as magnitudes.
  const bool complex = task.Kind == engine::kKindFrequency || task.Kind == engine::kKindAcParametric ||
                       task.Kind == engine::kKindFourier;
  // Frequency, AC parametric and Fourier results are read through the AC watches; the other kinds
  // use the DC watches.
  const engine::TWatchList& watches = complex ? circuit.ACWatches : circuit.DCWatches;
  std::vector<std::string> formulas = o.Formulas;
  if (formulas.empty()) {
    formulas = TopLevelVoltages(watches);
    if (complex)
      for (std::string& f : formulas) f += "ABS";
  }
  engine::TFormulaCache cache(formulas, watches);
  results::TExportFormulas columns;
  columns.Labels = formulas;
  // A column counts as compiling for a run when the cache yields a formula for it.
  columns.Compiles = [&](size_t f, const TDataBuffer& run) { return cache.Get(f, run) != nullptr; };
  columns.Evaluate = [&](size_t f, const TDataBuffer& run, int32_t p) { return cache.Evaluate(f, run, p); };
  results::TExportOptions options;
  options.Separator = o.Separator;
  options.DecimalSeparator = o.Decimal;
  return results::BuildExportTable(task.Kind, task.Data, results::ExportRunOrder(taskBuffers, nullptr), columns,
                                   options);
}

int RunAnalysis(TAnalysis analysis, const char* name, TCliContext& c) {
  TAnalysisOptions o;
  // Prints the bad-arguments line, the reason when there is one, then the usage text, and returns
  // kExitUsage.
  auto usage = [&](const std::string& why) {
    c.err << MsgWith(kMsgBadArguments, name) << '\n';
    if (!why.empty()) c.err << why << '\n';
    c.err << UsageText();
    return kExitUsage;
  };
  // A name the compiled circuit does not have: the message alone.
  auto noParameter = [&](const std::string& parameter) {
    c.err << MsgWith(engine::kMsgNoSuchParameter, parameter) << '\n';
    return kExitUsage;
  };
  if (auto bad = ParseOptions(analysis, c.args, o)) return usage(*bad);
  // Positional arguments: the project, a parameter name (dc, acparam), then numbers.
  const bool named = analysis == TAnalysis::Dc || analysis == TAnalysis::AcParam;
  // Counts exclude the project and the name: acparam takes FREQ START STOP SAMPLES, fourier TSTOP
  // TSAMPLES FROM TO POINTS, and dc, tran and ac START STOP SAMPLES. dc therefore needs 1 + 1 + 3
  // = 5 positionals.
  const size_t numberCount = analysis == TAnalysis::Op        ? 0
                             : analysis == TAnalysis::AcParam ? 4
                             : analysis == TAnalysis::Fourier ? 5
                                                              : 3;
  if (o.Positional.size() != 1 + (named ? 1 : 0) + numberCount) return usage("");
  std::vector<Extended> numbers;
  // The numbers are the last numberCount positionals, after the project and the optional name.
  for (size_t i = o.Positional.size() - numberCount; i < o.Positional.size(); ++i) {
    auto v = ntl::ParseScaledField(o.Positional[i]);
    if (!v) return usage(o.Positional[i]);
    numbers.push_back(*v);
  }

  // The numbers of the task, checked as the analysis dialogs check them.
  Extended start = 0, stop = 0, samples = 0;
  Extended frequency = 0;                       // acparam
  Extended from = 0, to = 0, fourierPoints = 0;  // fourier: the transformed interval
  if (analysis != TAnalysis::Op) {
    // For acparam the frequency comes first, which shifts START, STOP and SAMPLES by one.
    const size_t first = analysis == TAnalysis::AcParam ? 1 : 0;
    if (analysis == TAnalysis::AcParam) frequency = numbers[0];
    start = numbers[first];
    stop = numbers[first + 1];
    samples = numbers[first + 2];
    if (analysis == TAnalysis::Fourier) {
      // The transient runs from 0 to TSTOP with TSAMPLES; FROM, TO and POINTS follow.
      start = 0;
      stop = numbers[0];
      samples = numbers[1];
      from = numbers[2];
      to = numbers[3];
      fourierPoints = numbers[4];
    }
    const engine::TSimulationData defaults;
    const bool nonNegativeStart = analysis == TAnalysis::Tran || analysis == TAnalysis::Fourier;
    // Negated comparisons make a NaN fail too. Only tran and fourier require a start of 0 or more.
    if (!(start < stop) || (nonNegativeStart && start < 0)) return usage(Msg(engine::kMsgSettingsInvalid));
    // Samples must exceed 1, so 1 is refused; a default record's MaxSampleCount is the ceiling.
    if (!(samples > 1) || samples > defaults.MaxSampleCount) return usage(Msg(engine::kMsgSettingsInvalid));
    if (analysis == TAnalysis::Ac && !(start > 0)) return usage(Msg(engine::kMsgSettingsInvalid));
    if (analysis == TAnalysis::AcParam && !(frequency > 0)) return usage(Msg(engine::kMsgSettingsInvalid));
    if (analysis == TAnalysis::Fourier) {
      // Requires 0 <= FROM < TO <= TSTOP: with TSTOP 1m, FROM 0.5m and TO 1m pass.
      if (!(from >= 0 && from < to && to <= stop)) return usage(Msg(engine::kMsgSettingsInvalid));
      // Range first: the conversion of a value beyond int32_t is undefined.
      if (fourierPoints != std::floor(fourierPoints) || fourierPoints < engine::kMinFourierSamples ||
          fourierPoints > engine::kMaxFourierSamples ||
          !engine::IsFourierSampleCount(static_cast<int32_t>(fourierPoints)))
        return usage(o.Positional.back());
    }
  }
  const std::string& project = o.Positional[0];
  // Checked before compiling, so an unreadable project gives kExitNoInput rather than a project
  // error.
  if (!std::ifstream(project, std::ios::binary)) {
    c.err << MsgWith(kMsgCannotReadFile, project) << '\n';
    return kExitNoInput;
  }

  // Declared before the session: the circuit refers to the progress line's user interface.
  TProgressLine progress(c.err, TProgressLine::Wanted(o.Quiet, c.err));
  TProgressLine::TUserInterface progressUi(progress, c.ui);
  // Compile and prepare; the session keeps the model libraries alive past the circuit.
  TProjectSession session;
  // Any failure code from opening is returned unchanged.
  if (int code = OpenProject(c, project, o.Config, engine::TRunDepth::OperatingPoint, session); code != kExitOk)
    return code;
  const engine::TRunPreparation& run = session.Run;
  TCircuit& circuit = *session.Run.Circuit;

  std::string text;                // the operating point's lines
  std::vector<std::string> table;  // or the table's, each without its line end
  bool failed = false;
  if (analysis == TAnalysis::Op) {
    // A failed operating point still prints its lines and only changes the exit code.
    failed = run.OperatingPointFailed;
    text = OperatingPointLines(circuit, o);
  } else {
    engine::TSimulationData record;
    record.XStart = start;
    record.XStop = stop;
    record.MinSampleCount = static_cast<float>(samples);
    // Only the time analyses start from the operating point, and --zero-start turns that off.
    record.BiasPtStart = (analysis == TAnalysis::Tran || analysis == TAnalysis::Fourier) && !o.ZeroStart;
    if (analysis == TAnalysis::Dc) {
      // The circuit's own p->Name is stored, not the text typed.
      const engine::TParameterWatch* p = circuit.FindParameter(o.Positional[1]);
      if (!p) return noParameter(o.Positional[1]);
      record.Parameter = p->Name;
      record.Precision = 0.0005L;
    }
    // The values the frequency and AC parametric dialogs write.
    if (analysis == TAnalysis::Ac) {
      record.Precision = 0.001L;
      record.VLimit = 0.005L;
      record.LogXAxis = o.Log;
    }
    if (analysis == TAnalysis::AcParam) {
      const engine::TParameterWatch* p = circuit.FindParameter(o.Positional[1]);
      if (!p) return noParameter(o.Positional[1]);
      record.Parameter = p->Name;
      record.Frequency = frequency;
      record.Precision = 0.0005L;
      record.VLimit = 0.01L;
    }
    // The repeat parameter is also checked only after compiling, and SetRepeatValues may refuse
    // the values with its own message.
    if (o.Repeat) {
      const engine::TParameterWatch* p = circuit.FindParameter(o.Repeat->Parameter);
      if (!p) return noParameter(o.Repeat->Parameter);
      if (auto error = engine::SetRepeatValues(record, p->Name, o.Repeat->Values)) {
        c.err << *error << '\n';
        return kExitUsage;
      }
    }
    // Fourier has no kind of its own here: it first runs a transient, whose task the spectrum
    // reads later.
    const uint8_t kind = analysis == TAnalysis::Dc        ? engine::kKindDC
                         : analysis == TAnalysis::Ac      ? engine::kKindFrequency
                         : analysis == TAnalysis::AcParam ? engine::kKindAcParametric
                                                          : engine::kKindTransient;
    TDataBuffer* buffer = circuit.FindOrCreateTask(kind, start, stop, 3.0L, record.BiasPtStart, record, -1, false);
    if (!buffer) return kExitProjectError;  // refused or dropped, with its message
    int32_t task = buffer->TaskId;
    // Set after the task exists, so the run's messages pass through the progress line.
    circuit.SetUserInterface(&progressUi);
    // Runs the task to its end; false when a run stopped or the task was dropped.
    auto complete = [&circuit, &progress](int32_t id) {
      circuit.PreferredTask = id;
      // The progress line is redrawn after each slice only while a buffer is still current, and it
      // is cleared before results are printed.
      while (circuit.CurrentBuffer) {
        circuit.RunSlice();
        if (circuit.CurrentBuffer) progress.Update(*circuit.CurrentBuffer);
      }
      progress.Clear();
      // No buffer with the id means the task was dropped, which also counts as failure.
      bool any = false;
      for (const auto& b : *circuit.Buffers) {
        if (b->TaskId != id) continue;
        any = true;
        if (b->Stopped) return false;
      }
      return any;
    };
    failed = !complete(task);
    // A transient that starts from a failed operating point starts from garbage.
    if (record.BiasPtStart && run.OperatingPointFailed) failed = true;
    if (analysis == TAnalysis::Fourier) {
      if (failed) return kExitAnalysisFailed;  // no spectrum of a broken waveform
      // One spectrum per transient run, paired by the repeat settings.
      engine::TSimulationData spectrum = record;
      // Int(1) names the transient task to transform, Int(2) the point count and Int(4) the DC
      // unknown count. XStop is derived from FROM, TO and that count.
      spectrum.Int(1) = task;
      spectrum.Int(2) = static_cast<int32_t>(fourierPoints);
      spectrum.Int(3) = 0;
      spectrum.Int(4) = circuit.DCUnknownCount;
      spectrum.Ext(1) = from;
      spectrum.Ext(2) = to;
      spectrum.XStart = 0;
      spectrum.XStop = engine::FourierRecordValues(from, to, spectrum.Int(2)).StopX;
      buffer = circuit.FindOrCreateTask(engine::kKindFourier, spectrum.XStart, spectrum.XStop, spectrum.CrvLimit,
                                        spectrum.BiasPtStart, spectrum, -1, false);
      if (!buffer) return kExitProjectError;
      task = buffer->TaskId;
      failed = !complete(task);
    }
    // For fourier the task is now the spectrum's, so the table shows the spectrum rather than the
    // waveform.
    table = TableLines(circuit, task, o);
  }

  // On standard output, op prints its lines and the other commands their table; the other part is
  // empty.
  if (o.Output.empty()) {
    c.out << text;
    for (const std::string& line : table) c.out << line << '\n';
  } else {
    // A large table goes out line by line rather than joined first.
    std::vector<std::string_view> pieces;
    // One piece holds the text and each table line adds two, the line and its end. The views point
    // into text and table, which outlive the write.
    pieces.reserve(1 + 2 * table.size());
    pieces.push_back(text);
    for (const std::string& line : table) {
      pieces.push_back(line);
      pieces.push_back("\n");
    }
    try {
      ntl::WriteFileAtomically(o.Output, pieces);
    } catch (const std::runtime_error&) {
      c.err << MsgWith(ntl::kMsgCannotWriteFile, o.Output) << '\n';
      return kExitCannotCreate;
    }
  }
  // Apart from a fourier whose transient failed, results are written even after a failure; only
  // the exit code reports it.
  return failed ? kExitAnalysisFailed : kExitOk;
}

}  // namespace

// The name goes into the bad-arguments message.
int OpCommand(TCliContext& context) { return RunAnalysis(TAnalysis::Op, "op", context); }
int DcCommand(TCliContext& context) { return RunAnalysis(TAnalysis::Dc, "dc", context); }
int TranCommand(TCliContext& context) { return RunAnalysis(TAnalysis::Tran, "tran", context); }
int AcCommand(TCliContext& context) { return RunAnalysis(TAnalysis::Ac, "ac", context); }
int AcParamCommand(TCliContext& context) { return RunAnalysis(TAnalysis::AcParam, "acparam", context); }
int FourierCommand(TCliContext& context) { return RunAnalysis(TAnalysis::Fourier, "fourier", context); }

}  // namespace nodra::cli
