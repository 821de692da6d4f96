/*
 * Holds the analysis dialogs' logic as plain functions over texts and simulation records. In the
 * Fourier part, writing an edit through Write fires that field's rule, which may write another
 * edit; the inProgress_ flag stops that chain after one step. The sweep dialogs share ParseSweep,
 * each adds its own range checks, and the Apply functions copy the values, fixed precisions and
 * voltage limits into the record. The repeat dialog keeps a sorted list of value texts and commits
 * it to the record only after the parameter name, every value and the count pass.
 */
#include "results/analysis_dialog_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/engine_messages.h"
#include "engine/fft.h"
#include "ntl/scaled.h"

namespace nodra::results {

using namespace engine;

namespace {

constexpr int kShownDigits = 9;       // the Fourier dialog's edits
constexpr int kRepeatDigits = 6;      // the repeat list
constexpr int kSourceStopDigits = 8;  // the source's end, before it is compared

std::optional<Extended> Parse(std::string_view text) { return ntl::ParseScaledField(text); }

// Non-finite values, such as the infinity from an empty interval, show as empty text.
std::string Show(Extended value) { return std::isfinite(value) ? ntl::FormatScaled(value, kShownDigits) : ""; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Case-insensitive membership, by uppercasing both sides; the name is not trimmed here, so callers
// that want trimming pass trimmed text.
bool ListedNoCase(std::string_view name, const std::vector<std::string>& names) {
  const std::string upper = Upper(name);
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return Upper(n) == upper; });
}

}  // namespace

// ---- Fourier dialog -------------------------------------------------------

void TFourierDialogRules::Show(const TSimulationData& record) {
  inProgress_ = true;
  Start = results::Show(record.Ext(1));
  Stop = results::Show(record.Ext(2));
  // The frequency is the reciprocal of the interval: start 0 and stop 0.002 give 500; equal ends
  // give infinity, which shows as empty text.
  Frequency = results::Show(1 / (record.Ext(2) - record.Ext(1)));
  inProgress_ = false;
}

void TFourierDialogRules::SetFrequencyText(std::string text) { Write(TFourierField::Frequency, std::move(text)); }
void TFourierDialogRules::SetStartText(std::string text) { Write(TFourierField::Start, std::move(text)); }
void TFourierDialogRules::SetStopText(std::string text) { Write(TFourierField::Stop, std::move(text)); }

// An edit reports a change only when its text really changes.
void TFourierDialogRules::Write(TFourierField field, std::string text) {
  std::string& target = field == TFourierField::Frequency ? Frequency : field == TFourierField::Start ? Start : Stop;
  // Equal text fires no rule, which also ends a chain when a rule writes back the text a field
  // already holds.
  if (target == text) return;
  target = std::move(text);
  switch (field) {
    case TFourierField::Frequency: FrequencyChanged(); break;
    case TFourierField::Start: StartChanged(); break;
    case TFourierField::Stop: StopChanged(); break;
    case TFourierField::None: break;
  }
}

void TFourierDialogRules::FrequencyChanged() {
  // A change made inside another rule never sets Lock, so frequencies derived from start and stop
  // do not lock it. Start becomes stop minus one period, clamped at 0: stop 0.01 and frequency 200
  // give 0.005; stop 0.001 gives 0. When the user typed the frequency, that write runs
  // StartChanged with Lock set, which recomputes stop from the new start.
  if (!inProgress_) Lock = true;  // a frequency typed by the user is kept
  auto f = Parse(Frequency);
  auto stop = Parse(Stop);
  // Nothing is derived while frequency or stop does not parse, or while the frequency is zero,
  // which would divide by zero.
  if (!f || !stop || *f == 0) return;
  Write(TFourierField::Start, results::Show(std::max<Extended>(*stop - 1 / *f, 0)));
}

void TFourierDialogRules::StartChanged() {
  // A rule fired from inside another rule does nothing, so each user edit updates its dependants
  // at most once.
  if (inProgress_) return;
  inProgress_ = true;
  auto start = Parse(Start);
  if (Lock) {
    auto f = Parse(Frequency);
    if (start && f && *f != 0) {
      Extended stop = *start + 1 / *f;
      // Locked, the frequency fixes the window length and stop follows start; when the source's
      // end is known, stop is cut there, so the window may be shorter than one period.
      if (SourceStopX && stop > *SourceStopX) stop = *SourceStopX;
      Write(TFourierField::Stop, results::Show(stop));
    }
  } else {
    auto stop = Parse(Stop);
    // Unlocked, start and stop define the frequency: 0.001 and 0.003 give 500. FrequencyChanged
    // then runs without setting Lock and rewrites Start as stop minus one period, which up to
    // rounding is the start already shown.
    if (start && stop && *start < *stop) Write(TFourierField::Frequency, results::Show(1 / (*stop - *start)));
  }
  inProgress_ = false;
}

void TFourierDialogRules::StopChanged() {
  if (inProgress_) return;
  inProgress_ = true;
  auto stop = Parse(Stop);
  if (Lock) {
    auto f = Parse(Frequency);
    // Locked, start follows stop one period back, clamped at 0 as in FrequencyChanged.
    if (stop && f && *f != 0) Write(TFourierField::Start, results::Show(std::max<Extended>(*stop - 1 / *f, 0)));
  } else {
    auto start = Parse(Start);
    if (start && stop && *start < *stop) Write(TFourierField::Frequency, results::Show(1 / (*stop - *start)));
  }
  inProgress_ = false;
}

// Powers of two from 64 to 32768; the index lookup compares decimal text, so it finds only these
// exact counts.
const std::vector<std::string>& FourierSampleItems() {
  static const std::vector<std::string> items = {"64",   "128",  "256",  "512",   "1024",
                                                 "2048", "4096", "8192", "16384", "32768"};
  return items;
}

int FourierSampleItemIndex(int32_t n) {
  const auto& items = FourierSampleItems();
  auto it = std::find(items.begin(), items.end(), std::to_string(n));
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void FourierShowFromTransient(TSimulationData& record, const TDataBuffer& source) {
  // Ext(1), Ext(2) and Int(2) are the slots FourierDialogOk later writes with the accepted
  // interval and count.
  record.Ext(1) = source.Data.XStart;
  record.Ext(2) = source.Data.XStop;
  record.Int(2) = 1024;
  record.Int(1) = source.TaskId;
}

TDataBuffer* FindFourierDialogSource(const TDataBufferList& buffers, int32_t taskId) {
  // The first buffer in list order with that task and the transient kind wins; null when there is
  // none.
  for (const auto& b : buffers)
    if (b->TaskId == taskId && b->Kind == kKindTransient) return b.get();
  return nullptr;
}

TDialogCheck FourierDialogOk(const TFourierDialogRules& edits, int32_t sampleCount, TDataBuffer* source,
                             TSimulationData& record, int32_t dcUnknownCount) {
  // The shown end has more digits than the stored one may hold exactly.
  if (source) {
    Extended& end = source->Data.XStop;
    // The stored end is replaced by its value reparsed after formatting to 8 digits, so a stop
    // typed as the shown end does not compare larger. This happens before any check, even when OK
    // is then refused; if reparsing fails the end is kept.
    end = Parse(ntl::FormatScaled(end, kSourceStopDigits)).value_or(end);
  }
  auto f = Parse(edits.Frequency);
  if (!f) return {kMsgInvalidValue, TFourierField::Frequency};
  auto start = Parse(edits.Start);
  if (!start) return {kMsgInvalidValue, TFourierField::Start};
  auto stop = Parse(edits.Stop);
  if (!stop) return {kMsgInvalidValue, TFourierField::Stop};
  // An empty or reversed interval is blamed on Start.
  if (!(*start < *stop)) return {kMsgValueTooLarge, TFourierField::Start};
  if (source && *stop > source->Data.XStop) return {kMsgValueTooLarge, TFourierField::Stop};
  // The sample count is checked last and, having no edit, focuses none.
  if (!IsFourierSampleCount(sampleCount)) return {kMsgInvalidValue, TFourierField::None};

  // The record is written only after every check passes, so a refused OK leaves it unchanged.
  const TFourierRecordValues values = FourierRecordValues(*start, *stop, sampleCount);
  record.Int(2) = sampleCount;
  record.Int(3) = 0;
  record.Int(4) = dcUnknownCount;
  record.Ext(1) = *start;
  record.Ext(2) = *stop;
  record.XStart = 0;
  record.XStop = values.StopX;
  return {};
}

// ---- frequency and AC parametric dialogs ----------------------------------

namespace {

// Parses the texts both dialogs share; false when any fails or breaks
// 1 < samples <= maximum or start < stop.
bool ParseSweep(const TSweepDialogTexts& texts, float maxSampleCount, TSweepDialogValues& v) {
  // Once all three texts parse, v holds them even when a range check then fails.
  auto count = Parse(texts.SampleCount);
  auto start = Parse(texts.Start);
  auto stop = Parse(texts.Stop);
  if (!count || !start || !stop) return false;
  v.SampleCount = *count;
  v.Start = *start;
  v.Stop = *stop;
  // A count of exactly 1 is refused; a fractional count is compared as it stands.
  return v.SampleCount > 1 && v.SampleCount <= maxSampleCount && v.Start < v.Stop;
}

}  // namespace

TSweepDialogCheck CheckFrequencyDialog(const TSweepDialogTexts& texts, float maxSampleCount) {
  TSweepDialogCheck r;
  // A logarithmic axis needs a positive start; a linear sweep is held to the same rule.
  if (!ParseSweep(texts, maxSampleCount, r.Values) || !(r.Values.Start > 0)) r.Message = kMsgDataEnteredIncorrectly;
  return r;
}

TSweepDialogCheck CheckAcParametricDialog(const TSweepDialogTexts& texts, float maxSampleCount,
                                          const std::vector<std::string>& parameterNames) {
  TSweepDialogCheck r;
  // Unlike the DC check, the parameter text is not trimmed here, so surrounding spaces make a
  // listed name fail.
  if (!ListedNoCase(texts.Parameter, parameterNames)) {
    r.Message = kMsgInvalidParameter;
    return r;
  }
  // The frequency is parsed even when the sweep fails, so Values.Frequency is filled whenever it
  // parses; a zero or negative frequency gets the same message as a bad sweep.
  bool ok = ParseSweep(texts, maxSampleCount, r.Values);
  auto f = Parse(texts.Frequency);
  if (f) r.Values.Frequency = *f;
  if (!ok || !f || !(*f > 0)) r.Message = kMsgDataEnteredIncorrectly;
  return r;
}

TSweepDialogCheck CheckDcParametricDialog(const TSweepDialogTexts& texts, float maxSampleCount,
                                          const std::vector<std::string>& parameterNames) {
  TSweepDialogCheck r;
  // The name is trimmed before lookup, and ApplyDcParametricDialog stores the trimmed form.
  if (!ListedNoCase(Trim(texts.Parameter), parameterNames)) {
    r.Message = kMsgInvalidParameter;
    return r;
  }
  if (!ParseSweep(texts, maxSampleCount, r.Values)) r.Message = kMsgDataEnteredIncorrectly;
  return r;
}

TSweepDialogCheck CheckTransientDialog(const TSweepDialogTexts& texts, float maxSampleCount) {
  TSweepDialogCheck r;
  // Transient time may start at 0 but not before.
  if (!ParseSweep(texts, maxSampleCount, r.Values) || r.Values.Start < 0) r.Message = kMsgDataEnteredIncorrectly;
  return r;
}

// Precision 0.0005 and voltage limit 0.01 on a linear axis; without repeat the secondary parameter
// is cleared, so a previous repeat does not carry over.
void ApplyDcParametricDialog(TSimulationData& record, const TSweepDialogValues& values,
                             const std::string& parameter, bool repeat) {
  record.XStart = values.Start;
  record.XStop = values.Stop;
  record.Parameter = std::string(Trim(parameter));
  record.MinSampleCount = ToSingle(values.SampleCount);
  record.Precision = 0.0005L;
  record.VLimit = 0.01L;
  record.LogXAxis = false;
  if (!repeat) record.SecParameter.clear();
}

void ApplyTransientDialog(TSimulationData& record, const TSweepDialogValues& values, bool biasStart, bool repeat) {
  record.XStart = values.Start;
  record.XStop = values.Stop;
  record.MinSampleCount = ToSingle(values.SampleCount);
  record.BiasPtStart = biasStart;
  record.LogXAxis = false;
  if (!repeat) record.SecParameter.clear();
}

TSweepDialogFill FillSweepDialog(uint8_t kind, const TSimulationData* activeWindowRecord,
                                 const TSimulationData& defaultRecord, const std::string& rememberedStart,
                                 const std::string& rememberedStop) {
  TSweepDialogFill f;
  f.Record = activeWindowRecord ? *activeWindowRecord : defaultRecord;
  const TSimulationData& r = f.Record;
  // From the active window, the texts show that record's own interval to 6 digits and results go
  // to the same window by default.
  if (activeWindowRecord) {
    f.Texts.Start = ntl::FormatScaled(r.XStart, kRepeatDigits);
    f.Texts.Stop = ntl::FormatScaled(r.XStop, kRepeatDigits);
    f.Texts.Parameter = r.Parameter;
    f.SeparateWindow = false;
    f.SeparateEnabled = true;
  } else {
    f.Texts.Start = rememberedStart;
    f.Texts.Stop = rememberedStop;
    f.Texts.Parameter = r.Parameter;
    // kind matters only here: only AC parametric opened from the defaults keeps the parameter
    // box's text.
    f.KeepParameter = kind == kKindAcParametric;
  }
  // Sample count, frequency and the check boxes come from the chosen record in both cases.
  f.Texts.SampleCount = ntl::FormatScaled(static_cast<Extended>(r.MinSampleCount), kRepeatDigits);
  f.Texts.Frequency = ntl::FormatScaled(r.Frequency, kRepeatDigits);
  f.Repeat = !r.SecParameter.empty();
  f.LogSweep = r.LogXAxis;
  f.BiasStart = r.BiasPtStart;
  return f;
}

void ApplyFrequencyDialog(TSimulationData& record, const TSweepDialogValues& values, bool logSweep, bool repeat) {
  record.XStart = values.Start;
  record.XStop = values.Stop;
  record.MinSampleCount = ToSingle(values.SampleCount);
  // The frequency sweep alone takes precision 0.001, voltage limit 0.005 and the user's
  // logarithmic choice.
  record.Precision = 0.001L;
  record.VLimit = 0.005L;
  record.LogXAxis = logSweep;
  if (!repeat) record.SecParameter.clear();
}

void ApplyAcParametricDialog(TSimulationData& record, const TSweepDialogValues& values,
                             const std::string& parameter, bool repeat) {
  record.XStart = values.Start;
  record.XStop = values.Stop;
  // Stored as passed, untrimmed, unlike the DC parametric record.
  record.Parameter = parameter;
  record.MinSampleCount = ToSingle(values.SampleCount);
  record.Frequency = values.Frequency;
  record.Precision = 0.0005L;
  record.VLimit = 0.01L;
  record.LogXAxis = false;
  if (!repeat) record.SecParameter.clear();
}

// ---- repeat dialog --------------------------------------------------------

std::optional<std::size_t> InsertRepeatValue(std::vector<std::string>& items, std::string_view text) {
  auto value = Parse(text);
  if (!value) return std::nullopt;
  std::string shown = ntl::FormatScaled(*value, kRepeatDigits);
  // The comparison uses the value reparsed from the 6-digit text the list will show, so typing
  // 1.0000001 when 1 is listed counts as a duplicate.
  const Extended v = Parse(shown).value_or(*value);
  std::size_t at = items.size();
  // Looks for the first listed value above the new one; unparsable items are skipped, and a value
  // above all of them lands at the end. With 1, 5, 10 listed, 7 goes in at index 2.
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto listed = Parse(items[i]);
    if (!listed) continue;
    if (*listed == v) return std::nullopt;
    if (*listed > v) {
      at = i;
      break;
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(shown));
  return at;
}

int CommitRepeatDialog(TSimulationData& record, std::string_view parameterText,
                       const std::vector<std::string>& parameterNames, const std::vector<std::string>& items) {
  const std::string_view name = Trim(parameterText);
  if (!ListedNoCase(name, parameterNames)) return kMsgInvalidParameter;
  std::vector<Extended> values;
  values.reserve(items.size());
  for (const std::string& item : items) {
    auto v = Parse(item);
    if (!v) return kMsgInvalidValue;
    values.push_back(*v);
  }
  // A nonzero answer from CheckRepeatValueCount refuses the list; every failure returns before
  // SetRepeatValues, leaving the record untouched.
  if (CheckRepeatValueCount(values.size())) return kMsgTooManyRepeatValues;
  SetRepeatValues(record, std::string(name), values);
  return 0;
}

}  // namespace nodra::results
