/*
 * Checks the rules behind the Fourier, sweep and repeat dialogs without any window: the dialog
 * fields are plain strings, which the rule functions parse as scaled numbers, check and write into
 * a TSimulationData record. The Fourier rules keep start, stop and frequency consistent as each
 * field is typed, with a lock that moves one end of the interval to keep one period. They hold the
 * stop within the source transient's end and the start at or above 0. Ok checks the fields in a
 * fixed order and leaves the record as it was on failure. Sweep checks return a message code, and
 * the Apply functions then copy the checked values and flags into the record. Filling starts from
 * a plot window's record or from the defaults. The repeat list stays sorted without duplicates,
 * and its commit changes everything or nothing.
 */
#include "results/analysis_dialog_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_messages.h"
#include "ntl/scaled.h"

namespace nodra::results {
namespace {

using namespace engine;

// Parses a field the way the dialogs do; text that doesn't parse gives NaN, which the near
// predicate below matches against an expected NaN.
double Value(const std::string& text) {
  auto v = ntl::ParseScaledField(text);
  return v ? static_cast<double>(*v) : std::nan("");
}

// Unlocked, the frequency follows the interval: start 0.2m with stop 1m leaves 0.8 ms, so 1/0.8m =
// 1250 Hz. Locked, the other end moves by one period: a stop of 3m at 1 kHz puts the start at 2m.
// A frequency of 500 with stop 1.5m would put the start at -0.5m, so the start is clamped to 0 and
// the frequency stays 500.
TEST(FourierDialog, FrequencyStartAndStopStayConsistent) {
  enum Action { TypeFrequency, TypeStart, TypeStop };
  struct Step {
    Action action;
    const char* text;
  };
  // Typing 2k unlocked sets the lock and keeps the stop at 1m, so the start becomes 1m - 0.5m.
  // Typing 500 then needs 2 ms: with a source end of 5m the start drops to 0 and the stop reaches
  // 2m. With a source end of 1m the stop is held at 1m, so the interval no longer equals the
  // period.
  struct Case {
    const char* name;
    const char *start, *stop, *frequency;
    bool lock;
    // The end of the source's interval; a stop that would move past it is held there, as in the
    // locked start of 0.5m whose stop stops at 1.2m instead of 1.5m.
    double sourceEnd;
    std::vector<Step> steps;
    // Unparsed or rejected text stays in its field as typed, which is why an expected start can be
    // NaN or 2m while the other fields keep their first values.
    double expectStart, expectStop, expectFrequency;
    bool expectLock;
  } cases[] = {
      {"2 kHz with the stop at 1 ms locks and moves the start to 0.5 ms", "0", "1m", "1k", false, 1e-3,
       {{TypeFrequency, "2k"}}, 0.5e-3, 1e-3, 2e3, true},
      {"then 500 Hz: start 0, stop 2 ms", "0", "1m", "1k", false, 5e-3,
       {{TypeFrequency, "2k"}, {TypeFrequency, "500"}}, 0, 2e-3, 500, true},
      {"then 500 Hz: the stop is held at the source's end", "0", "1m", "1k", false, 1e-3,
       {{TypeFrequency, "2k"}, {TypeFrequency, "500"}}, 0, 1e-3, 500, true},
      {"unlocked start sets the frequency", "0", "1m", "1k", false, 1e-3, {{TypeStart, "0.2m"}}, 0.2e-3, 1e-3,
       1250, false},
      {"unlocked stop sets the frequency", "0", "1m", "1k", false, 5e-3, {{TypeStop, "2m"}}, 0, 2e-3, 500, false},
      {"locked stop moves the start", "0", "1m", "1k", true, 5e-3, {{TypeStop, "3m"}}, 2e-3, 3e-3, 1e3, true},
      {"locked stop cannot move the start below 0", "0", "1m", "500", true, 5e-3, {{TypeStop, "1.5m"}}, 0, 1.5e-3,
       500, true},
      {"locked start moves the stop up to the source's end", "0", "1m", "1k", true, 1.2e-3, {{TypeStart, "0.5m"}},
       0.5e-3, 1.2e-3, 1e3, true},
      {"a start that does not parse changes nothing else", "0", "1m", "1k", false, 1e-3, {{TypeStart, "abc"}},
       std::nan(""), 1e-3, 1e3, false},
      {"an unlocked start beyond the stop changes nothing else", "0", "1m", "1k", false, 1e-3,
       {{TypeStart, "2m"}}, 2e-3, 1e-3, 1e3, false},
      {"a zero frequency only locks", "0", "1m", "1k", false, 1e-3, {{TypeFrequency, "0"}}, 0, 1e-3, 0, true},
  };
  for (const auto& c : cases) {
    TFourierDialogRules d;
    d.Start = c.start;
    d.Stop = c.stop;
    d.Frequency = c.frequency;
    d.Lock = c.lock;
    d.SourceStopX = c.sourceEnd;
    for (const Step& s : c.steps) {
      if (s.action == TypeFrequency) d.SetFrequencyText(s.text);
      if (s.action == TypeStart) d.SetStartText(s.text);
      if (s.action == TypeStop) d.SetStopText(s.text);
    }
    // A NaN expectation means the field must not parse; otherwise the tolerance is 1e-9 relative,
    // with a floor of 1 so that millisecond values compare within 1e-9 absolute.
    auto near = [](double got, double want) {
      return std::isnan(want) ? std::isnan(got) : std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want));
    };
    EXPECT_PRED2(near, Value(d.Start), c.expectStart) << c.name << " start " << d.Start;
    EXPECT_PRED2(near, Value(d.Stop), c.expectStop) << c.name << " stop " << d.Stop;
    EXPECT_PRED2(near, Value(d.Frequency), c.expectFrequency) << c.name << " frequency " << d.Frequency;
    EXPECT_EQ(d.Lock, c.expectLock) << c.name;
  }
}

// The source's task id goes to Int(1), a sample count of 1024 to Int(2), and its XStart and XStop
// to Ext(1) and Ext(2). Show turns 0.25m…2.25m into a 2 ms interval, which gives 500 Hz.
TEST(FourierDialog, ShowingFromATransientWindowTakesTheSourceInterval) {
  TDataBuffer source;
  source.TaskId = 12;
  source.Kind = kKindTransient;
  source.Data.XStart = 0.25e-3L;
  source.Data.XStop = 2.25e-3L;
  TSimulationData record;
  FourierShowFromTransient(record, source);
  EXPECT_EQ(record.Int(1), 12);
  EXPECT_EQ(record.Int(2), 1024);
  EXPECT_EQ(record.Ext(1), 0.25e-3L);
  EXPECT_EQ(record.Ext(2), 2.25e-3L);

  TFourierDialogRules d;
  d.Lock = true;
  d.Show(record);
  EXPECT_DOUBLE_EQ(Value(d.Start), 0.25e-3);
  EXPECT_DOUBLE_EQ(Value(d.Stop), 2.25e-3);
  EXPECT_DOUBLE_EQ(Value(d.Frequency), 500);
  EXPECT_TRUE(d.Lock) << "showing keeps the lock as it was";
  // 1024 sits at index 4 of the sample-count list; a count that isn't listed, such as 1000, gives
  // -1.
  EXPECT_EQ(FourierSampleItemIndex(1024), 4);
  EXPECT_EQ(FourierSampleItemIndex(1000), -1);
  EXPECT_EQ(FourierSampleItems().back(), "32768");

  // The Fourier buffer at index 0 shares the task id but is skipped; the first transient buffer
  // with that id is returned, and nullptr when no buffer has the id.
  TDataBufferList buffers;
  for (uint8_t kind : {kKindFourier, kKindTransient, kKindTransient}) {
    buffers.push_back(std::make_unique<TDataBuffer>());
    buffers.back()->TaskId = 12;
    buffers.back()->Kind = kind;
  }
  EXPECT_EQ(FindFourierDialogSource(buffers, 12), buffers[1].get());
  EXPECT_EQ(FindFourierDialogSource(buffers, 13), nullptr);
}

// The frequency is checked first, so the bad start and stop texts of that case go unreported. An
// empty start fails to parse, and so does "1 ms" because of its space. A start equal to the stop
// is too large and is reported on Start. A stop past the source's end is reported on Stop.
TEST(FourierDialog, OkChecksTheEditsInOrderAndWritesTheRecord) {
  struct Case {
    const char* name;
    const char *frequency, *start, *stop;
    Extended sourceEnd;
    int message;
    TFourierField field;
  } cases[] = {
      {"whole source", "1k", "0", "1m", 1e-3L, 0, TFourierField::None},
      {"source end just under 1 ms is rounded first", "1k", "0", "1m", 0.99999999999e-3L, 0, TFourierField::None},
      {"frequency does not parse", "fast", "x", "y", 1e-3L, kMsgInvalidValue, TFourierField::Frequency},
      {"start does not parse", "1k", "", "1m", 1e-3L, kMsgInvalidValue, TFourierField::Start},
      {"stop does not parse", "1k", "0", "1 ms", 1e-3L, kMsgInvalidValue, TFourierField::Stop},
      {"start equal to stop", "1k", "1m", "1m", 1e-3L, kMsgValueTooLarge, TFourierField::Start},
      {"stop beyond the source's end", "1k", "0", "1.1m", 1e-3L, kMsgValueTooLarge, TFourierField::Stop},
  };
  for (const auto& c : cases) {
    TDataBuffer source;
    source.Kind = kKindTransient;
    source.Data.XStop = c.sourceEnd;
    TFourierDialogRules edits;
    edits.Frequency = c.frequency;
    edits.Start = c.start;
    edits.Stop = c.stop;
    TSimulationData record;
    const TSimulationData before = record;
    TDialogCheck r = FourierDialogOk(edits, 1024, &source, record, 7);
    EXPECT_EQ(r.Message, c.message) << c.name;
    EXPECT_EQ(r.Field, c.field) << c.name;
    // This holds in every case, failures included: Ok rounds the source's XStop to 8 digits before
    // comparing, so 0.99999999999e-3 becomes 1e-3 and a stop of 1m passes.
    EXPECT_EQ(source.Data.XStop, 1e-3L) << c.name << ": the source's end is rounded to 8 digits";
    if (c.message != 0) {
      // A rejected Ok leaves the record exactly equal to its copy taken before the call.
      EXPECT_EQ(record, before) << c.name;
      continue;
    }
    EXPECT_EQ(record.Int(2), 1024) << c.name;
    EXPECT_EQ(record.Int(3), 0) << c.name;
    // Int(4) is the last argument given to FourierDialogOk.
    EXPECT_EQ(record.Int(4), 7) << c.name;
    EXPECT_EQ(record.Ext(1), 0) << c.name;
    EXPECT_EQ(record.Ext(2), 1e-3L) << c.name;
    EXPECT_EQ(record.XStart, 0) << c.name;
    // For 1024 samples at 1 kHz the record's XStop comes out near 511.5e3.
    EXPECT_NEAR(static_cast<double>(record.XStop), 511.5e3, 1e-6) << c.name;
  }
  // Without a source only the edits are checked.
  TFourierDialogRules edits;
  edits.Frequency = "1";
  edits.Start = "0";
  edits.Stop = "5";
  TSimulationData record;
  EXPECT_TRUE(FourierDialogOk(edits, 64, nullptr, record, 1).Ok());
  // Without a source the sample count still has to be a listed one: 64 is listed, 100 isn't.
  EXPECT_FALSE(FourierDialogOk(edits, 100, nullptr, record, 1).Ok()) << "not a listed sample count";
}

// Texts are start, stop, sample count, frequency and parameter, and each check gets a maximum of
// 1000 samples. Counts must be from 2 up to that maximum, and 1k equal to it passes. Frequency and
// parametric starts must lie below their stops, frequency sweeps must start above 0, and
// transients must start at or after 0. The parameter is matched ignoring case and surrounding
// spaces, and it is checked before any number: a reversed range with one sample still reports the
// unknown parameter.
TEST(SweepDialogs, OkChecks) {
  const std::vector<std::string> params = {"R1.R", "C1.C", "Vin.DC"};
  enum Dialog { Frequency, AcParametric, DcParametric, Transient };
  struct Case {
    const char* name;
    Dialog dialog;
    TSweepDialogTexts texts;
    int message;
  } cases[] = {
      {"frequency sweep", Frequency, {"10", "1M", "100", "", ""}, 0},
      {"frequency from 0", Frequency, {"0", "1M", "100", "", ""}, kMsgDataEnteredIncorrectly},
      {"frequency start above stop", Frequency, {"1M", "10", "100", "", ""}, kMsgDataEnteredIncorrectly},
      {"one sample", Frequency, {"10", "1M", "1", "", ""}, kMsgDataEnteredIncorrectly},
      {"more samples than the maximum", Frequency, {"10", "1M", "2k", "", ""}, kMsgDataEnteredIncorrectly},
      {"stop does not parse", Frequency, {"10", "lots", "100", "", ""}, kMsgDataEnteredIncorrectly},
      {"AC parametric", AcParametric, {"-5", "5", "50", "1k", "R1.R"}, 0},
      {"parameter in another case", AcParametric, {"0", "5", "50", "1k", "vin.dc"}, 0},
      {"unknown parameter comes first", AcParametric, {"5", "-5", "1", "0", "R9.R"}, kMsgInvalidParameter},
      {"empty parameter", AcParametric, {"0", "5", "50", "1k", ""}, kMsgInvalidParameter},
      {"zero frequency", AcParametric, {"0", "5", "50", "0", "R1.R"}, kMsgDataEnteredIncorrectly},
      {"frequency does not parse", AcParametric, {"0", "5", "50", "", "R1.R"}, kMsgDataEnteredIncorrectly},
      {"parametric start equal to stop", AcParametric, {"5", "5", "50", "1k", "R1.R"}, kMsgDataEnteredIncorrectly},
      {"DC sweep from below zero", DcParametric, {"-5", "5", "2", "", " r1.r "}, 0},
      {"DC sweep at the sample maximum", DcParametric, {"0", "1", "1k", "", "R1.R"}, 0},
      {"DC sweep of a missing parameter", DcParametric, {"0", "1", "100", "", "R2.R"}, kMsgInvalidParameter},
      {"DC sweep reversed", DcParametric, {"1", "0", "100", "", "R1.R"}, kMsgDataEnteredIncorrectly},
      {"DC sweep one sample", DcParametric, {"0", "1", "1", "", "R1.R"}, kMsgDataEnteredIncorrectly},
      {"transient from 0", Transient, {"0", "1m", "100", "", ""}, 0},
      {"transient from a later start", Transient, {"0.5m", "1m", "2", "", ""}, 0},
      {"transient before 0", Transient, {"-1u", "1m", "100", "", ""}, kMsgDataEnteredIncorrectly},
      {"transient of no length", Transient, {"1m", "1m", "100", "", ""}, kMsgDataEnteredIncorrectly},
      {"transient samples over the maximum", Transient, {"0", "1m", "1001", "", ""}, kMsgDataEnteredIncorrectly},
      {"transient sample count unreadable", Transient, {"0", "1m", "x", "", ""}, kMsgDataEnteredIncorrectly},
  };
  for (const auto& c : cases) {
    TSweepDialogCheck r;
    switch (c.dialog) {
      case Frequency: r = CheckFrequencyDialog(c.texts, 1000); break;
      case AcParametric: r = CheckAcParametricDialog(c.texts, 1000, params); break;
      case DcParametric: r = CheckDcParametricDialog(c.texts, 1000, params); break;
      case Transient: r = CheckTransientDialog(c.texts, 1000); break;
    }
    EXPECT_EQ(r.Message, c.message) << c.name;
  }
}

// Frequency and AC parametric applies write different Precision and VLimit values. AC parametric
// stores the parameter text as typed, in lower case, while DC parametric strips the leading space.
// DC parametric clears LogXAxis even when it was set. A false last argument empties SecParameter,
// and a true one keeps it.
TEST(SweepDialogs, ResultsGoIntoTheRecord) {
  TSimulationData record;
  record.SecParameter = "C1.C";
  TSweepDialogCheck f = CheckFrequencyDialog({"10", "1M", "200", "", ""}, record.MaxSampleCount);
  ASSERT_TRUE(f.Ok());
  ApplyFrequencyDialog(record, f.Values, true, true);
  EXPECT_EQ(record.XStart, 10);
  EXPECT_EQ(record.XStop, 1e6L);
  EXPECT_EQ(record.MinSampleCount, 200);
  EXPECT_EQ(record.Precision, 0.001L);
  EXPECT_EQ(record.VLimit, 0.005L);
  EXPECT_TRUE(record.LogXAxis);
  EXPECT_EQ(record.SecParameter, "C1.C") << "kept while repetition is on";

  TSweepDialogCheck p = CheckAcParametricDialog({"-1", "2", "30", "50", "r1.r"}, record.MaxSampleCount, {"R1.R"});
  ASSERT_TRUE(p.Ok());
  ApplyAcParametricDialog(record, p.Values, "r1.r", false);
  EXPECT_EQ(record.XStart, -1);
  EXPECT_EQ(record.XStop, 2);
  EXPECT_EQ(record.Parameter, "r1.r") << "as typed";
  EXPECT_EQ(record.MinSampleCount, 30);
  EXPECT_EQ(record.Frequency, 50);
  EXPECT_EQ(record.Precision, 0.0005L);
  EXPECT_EQ(record.VLimit, 0.01L);
  EXPECT_FALSE(record.LogXAxis);
  EXPECT_EQ(record.SecParameter, "") << "dropped when repetition is off";

  record.SecParameter = "C1.C";
  TSweepDialogCheck d = CheckDcParametricDialog({"0", "10", "40", "", "R1.R"}, record.MaxSampleCount, {"R1.R"});
  ASSERT_TRUE(d.Ok());
  record.LogXAxis = true;
  ApplyDcParametricDialog(record, d.Values, " R1.R", true);
  EXPECT_EQ(record.Parameter, "R1.R");
  EXPECT_EQ(record.XStop, 10);
  EXPECT_EQ(record.MinSampleCount, 40);
  EXPECT_FALSE(record.LogXAxis);
  EXPECT_EQ(record.SecParameter, "C1.C");

  TSweepDialogCheck t = CheckTransientDialog({"0", "2m", "500", "", ""}, record.MaxSampleCount);
  ASSERT_TRUE(t.Ok());
  // With both flags false, BiasPtStart and SecParameter both end up cleared.
  ApplyTransientDialog(record, t.Values, false, false);
  EXPECT_EQ(record.XStop, 2e-3L);
  EXPECT_EQ(record.MinSampleCount, 500);
  EXPECT_FALSE(record.BiasPtStart);
  EXPECT_EQ(record.SecParameter, "");
}

// The sweep dialogs start from the active plot window of their own kind,
// else from the project's defaults and remembered texts.
TEST(SweepDialogs, FillingFromTheWindowOrTheDefaults) {
  // Defaults and window differ in range, sample count, SecParameter and log axis, so each filled
  // text shows which record it came from.
  TSimulationData defaults;
  defaults.XStart = 1, defaults.XStop = 2;
  defaults.MinSampleCount = 200;
  defaults.Parameter = "R1.R";
  defaults.BiasPtStart = false;
  TSimulationData window = defaults;
  window.XStart = 1.23456789e-3L, window.XStop = 0.5L;
  window.MinSampleCount = 77;
  window.SecParameter = "C1.C";
  window.LogXAxis = true;

  // With no window, start and stop take the two remembered texts, and the sample count comes from
  // the defaults' MinSampleCount. Kinds 3 and 4 differ only in KeepParameter here.
  TSweepDialogFill fromDefaults = FillSweepDialog(3, nullptr, defaults, "10", "1G");
  EXPECT_EQ(fromDefaults.Texts.Start, "10");
  EXPECT_EQ(fromDefaults.Texts.Stop, "1G");
  EXPECT_EQ(fromDefaults.Texts.SampleCount, "200") << "the count a dialog of another kind committed";
  EXPECT_TRUE(fromDefaults.SeparateWindow);
  EXPECT_FALSE(fromDefaults.SeparateEnabled);
  EXPECT_FALSE(fromDefaults.Repeat);
  EXPECT_FALSE(fromDefaults.BiasStart);
  EXPECT_FALSE(fromDefaults.KeepParameter);
  EXPECT_TRUE(FillSweepDialog(4, nullptr, defaults, "0", "1").KeepParameter);

  // The window's range is formatted with scale suffixes: 1.23456789e-3 becomes 1.23457m and 0.5
  // becomes 500m. This window record has a SecParameter and a log axis, and the fill reports
  // Repeat and LogSweep; it also carries the window's record over whole.
  TSweepDialogFill fromWindow = FillSweepDialog(2, &window, defaults, "10", "1G");
  EXPECT_EQ(fromWindow.Texts.Start, "1.23457m") << "6 significant digits";
  EXPECT_EQ(fromWindow.Texts.Stop, "500m");
  EXPECT_EQ(fromWindow.Texts.SampleCount, "77");
  EXPECT_FALSE(fromWindow.SeparateWindow);
  EXPECT_TRUE(fromWindow.SeparateEnabled);
  EXPECT_TRUE(fromWindow.Repeat);
  EXPECT_TRUE(fromWindow.LogSweep);
  EXPECT_EQ(fromWindow.Record.XStop, 0.5L);
}

// The returned index is where the text went in the sorted list. 1k lands after 2 and 5 lands
// between 2 and 1k, so the order is numeric, not textual. Values equal to 6 significant digits
// count as duplicates, and unparseable text is refused.
TEST(RepeatDialog, ListStaysAscendingWithoutDuplicates) {
  std::vector<std::string> items;
  EXPECT_EQ(InsertRepeatValue(items, "2"), 0u);
  EXPECT_EQ(InsertRepeatValue(items, "1k"), 1u);
  EXPECT_EQ(InsertRepeatValue(items, "1"), 0u);
  EXPECT_EQ(InsertRepeatValue(items, "5"), 2u);
  EXPECT_EQ(InsertRepeatValue(items, "2.0"), std::nullopt) << "already listed";
  EXPECT_EQ(InsertRepeatValue(items, "1.0000001"), std::nullopt) << "the same in 6 digits";
  EXPECT_EQ(InsertRepeatValue(items, "abc"), std::nullopt);
  EXPECT_EQ(InsertRepeatValue(items, "-3m"), 0u);
  ASSERT_EQ(items.size(), 5u);
  std::vector<double> values;
  for (const auto& item : items) values.push_back(Value(item));
  EXPECT_EQ(values, (std::vector<double>{-3e-3, 1, 2, 5, 1000}));
}

// The parameter is trimmed and matched ignoring case, but stored as typed after trimming. An
// unknown parameter or more than 64 values returns a message and leaves the record untouched;
// exactly 64 values commit.
TEST(RepeatDialog, CommitChecksTheParameterAndTheCount) {
  const std::vector<std::string> params = {"R1.R", "C1.C"};
  TSimulationData record;
  EXPECT_EQ(CommitRepeatDialog(record, "  r1.r ", params, {"1", "2", "5"}), 0);
  EXPECT_EQ(record.SecParameter, "r1.r");
  EXPECT_EQ(record.RepeatValues(), (std::vector<Extended>{1, 2, 5}));

  const TSimulationData before = record;
  EXPECT_EQ(CommitRepeatDialog(record, "R2.R", params, {"1"}), kMsgInvalidParameter);
  std::vector<std::string> many;
  for (int i = 0; i < 65; ++i) many.push_back(std::to_string(i));
  EXPECT_EQ(CommitRepeatDialog(record, "C1.C", params, many), kMsgTooManyRepeatValues);
  EXPECT_EQ(record, before);
  many.pop_back();
  EXPECT_EQ(CommitRepeatDialog(record, "C1.C", params, many), 0);
  EXPECT_EQ(record.SecParameterCount, 64);
}

}  // namespace
}  // namespace nodra::results
