/*
 * Tests the export formatting of result tables. FormatExportNumber writes an Extended value with
 * at most 15 significant digits and the chosen decimal character, in plain notation from 0.00001
 * up to 15 integer digits and in E notation outside that range. One test checks hand-picked cases,
 * and another compares the formatter with a printf-based reference over a large generated set of
 * values. The table tests build data buffers with MakeRun and formulas with SampleFormulas, then
 * check the title, the column header, one block per run and the run order that ExportRunOrder
 * returns.
 */
#include "results/table_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <limits>

namespace nodra::results {
namespace {

using engine::TDataBuffer;

// Rounding is to 15 significant digits with ties going to an even last digit: 1234567890123455
// keeps the 15 digits 123456789012345, the tie lifts the odd 5 to 6, while ...44|5 keeps its even
// 4. A carry can also move a value across a format boundary: 999999999999999.9 rounds to 16
// integer digits and so prints as 1E15. Negative zero prints without a sign.
TEST(ExportNumber, GeneralFifteenDigitFormat) {
  struct Case {
    const char* name;
    Extended value;
    char decimal;
    const char* expected;
  } cases[] = {
      {"zero", 0, '.', "0"},
      {"negative zero", -0.0L, '.', "0"},
      {"integer", 42, '.', "42"},
      {"half with a decimal comma", 0.5L, ',', "0,5"},
      {"negative fraction", -1.25L, '.', "-1.25"},
      {"trailing zeros go", 1.5e3L, '.', "1500"},
      {"one third has 15 digits", 1.0L / 3, '.', "0.333333333333333"},
      {"two thirds round up", 2.0L / 3, ',', "0,666666666666667"},
      {"0.00001 is still plain", 1e-5L, '.', "0.00001"},
      {"below 0.00001 is scientific", 9.9e-6L, '.', "9.9E-6"},
      {"1E-7", 1e-7L, '.', "1E-7"},
      {"negative small with comma", -1.5e-12L, ',', "-1,5E-12"},
      {"15 integer digits stay plain", 999999999999999.0L, '.', "999999999999999"},
      {"16 integer digits are scientific", 1e15L, '.', "1E15"},
      {"2.5E20", 2.5e20L, '.', "2.5E20"},
      {"rounded to 15 digits", 123456789012345678.0L, '.', "1.23456789012346E17"},
      {"rounding carries into plain range", 9.9999999999999999e-6L, '.', "0.00001"},
      {"rounding carries to 16 digits", 999999999999999.9L, '.', "1E15"},
      {"undefined mark", 1.7E304L, '.', "1.7E304"},
      {"beyond double range", 1e400L, '.', "1E400"},
      {"tiny extended", -3.4e-4932L, '.', "-3.4E-4932"},
      {"largest finite", std::numeric_limits<Extended>::max(), '.', "1.18973149535723E4932"},
      {"smallest normal", std::numeric_limits<Extended>::min(), '.', "3.36210314311209E-4932"},
      {"smallest subnormal", -std::numeric_limits<Extended>::denorm_min(), '.', "-3.64519953188247E-4951"},
      {"tie after an odd digit rounds up", 1234567890123455.0L, '.', "1.23456789012346E15"},
      {"tie after an even digit stays", 1234567890123445.0L, '.', "1.23456789012344E15"},
      {"tie in the fraction", 123456789012344.5L, ',', "123456789012344"},
      {"tie of a large integer", 12345678901234450000.0L, '.', "1.23456789012344E19"},
      {"infinity", std::numeric_limits<Extended>::infinity(), '.', "INF"},
      {"not a number", std::numeric_limits<Extended>::quiet_NaN(), '.', "NAN"},
  };
  // The case name goes into the failure message, so a mismatch shows which row failed.
  for (const auto& c : cases) EXPECT_EQ(FormatExportNumber(c.value, c.decimal), c.expected) << c.name;
}

// The digits printf gives, "d.dddddddddddddde±x", laid out as the export
// writes them with '.': the reference the fast digit path must match.
std::string PrintfReference(Extended value) {
  // The buffer holds the longest %.14Le output, which has a four-digit exponent, with room to
  // spare.
  char buf[64];
  // %.14Le gives one digit before the point and 14 after, so printf does the 15-digit rounding.
  // The absolute value is printed, and the sign is added separately below.
  std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(value));
  std::string text(buf);
  // Everything before the 'e' is the digits with the point between them; the point is dropped, so
  // only the digit string is kept.
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  // The exponent is taken after printf has rounded, so a carry is already in it:
  // 9.9999999999999999e-6 prints as 1.00000000000000e-05, which then falls into the plain range.
  const int exponent = std::stoi(text.substr(e + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  // This is the same split between plain and E notation as in the hand-written cases: 9.9e-6 gives
  // digits "99" and exponent -6, which becomes "9.9E-6".
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent >= 0) {
    // There are exponent + 1 integer digits. For 1500 the digits are "15" and the exponent is 3,
    // so whole is 4 and two zeros are padded, giving "1500".
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
  }
  // Exponents from -5 to -1 get "0." and then -exponent-1 zeros. For 1e-5 that is four zeros
  // followed by "1", giving "0.00001".
  return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

// Random 64-bit mantissas at every binary exponent (subnormals included),
// values next to every power of ten and to the rounding boundary, exact ties
// (16 significant digits ending in 5, integers and binary fractions), the
// extremes, and 80-bit results of the kind a transient stores.
TEST(ExportNumber, SameDigitsAsPrintfEverywhere) {
  constexpr Extended kMax = std::numeric_limits<Extended>::max();
  constexpr Extended kTrueMin = std::numeric_limits<Extended>::denorm_min();
  std::vector<Extended> values = {std::ldexp(1.0L, -22), std::ldexp(3.0L, -23), std::ldexp(1.0L, -40),
                                  0.1L, 1e-13L, 1e14L, 1e-14L, 9.99999999999999e-14L, 99999999999999.95L,
                                  999999999999999.5L, 0.0049999999999999995L, 1.0L / 3e-10L, 5e-3L / 2500,
                                  kTrueMin, 2 * kTrueMin, 3 * kTrueMin, std::numeric_limits<Extended>::min(),
                                  std::nextafter(std::numeric_limits<Extended>::min(), 0.0L), kMax,
                                  std::nextafter(kMax, 0.0L)};
  // Every decimal power in the Extended range is covered, together with its one-ulp neighbours and
  // values scaled just around the boundary where the 15th digit rounds up.
  for (int e = -4951; e <= 4932; ++e) {
    const Extended p = std::pow(10.0L, e);
    // The filter drops products that underflow to zero or overflow past kMax near the ends of the
    // exponent range.
    for (Extended v : {p, std::nextafter(p, 0.0L), std::nextafter(p, kMax), p * 0.999999999999999L,
                       p * 9.999999999999995L, p * 1.000000000000005L})
      if (v > 0 && v <= kMax) values.push_back(v);
  }
  // A fixed seed makes the generated set the same on every run, so a failure can be reproduced.
  std::mt19937_64 random(12345);
  // Down to where even the subnormals run out of bits, up to the largest.
  for (int exponent = -16445 - 63; exponent <= 16384 - 64; ++exponent)
    for (int i = 0; i < 3; ++i)
      values.push_back(std::ldexp(static_cast<Extended>(random() | (uint64_t{1} << 63)), exponent));
  for (int bits = 1; bits <= 64; ++bits)
    for (int i = 0; i < 20; ++i) {
      // top is the highest of the bits the value may use; setting it gives exactly that many
      // significant bits.
      const uint64_t top = uint64_t{1} << (bits - 1);
      // These are scaled by 2^-16445, so each value is a subnormal whose bit count is bits.
      values.push_back(std::ldexp(static_cast<Extended>((random() & (top - 1)) | top), -16445));
    }
  // Ties: P * 10^j with P of 16 digits ending in 5 (exact while P * 5^j
  // fits in 64 bits), and odd * 2^-i whose decimal odd * 5^i has 16 digits.
  for (int i = 0; i < 2000; ++i) {
    // This is a 15-digit number from 10^14 up to 10^15-1, times ten plus 5. That makes 16 digits
    // ending in 5, an exact tie at the 15th digit: 100000000000000 gives 1000000000000005.
    const uint64_t p = 10 * (100000000000000ULL + random() % 900000000000000ULL) + 5;
    values.push_back(static_cast<Extended>(p) * std::pow(10.0L, i % 5));
    // shift runs from 1 to 21, so five reaches 5^21, which still fits in 64 bits.
    const int shift = 1 + i % 21;
    uint64_t five = 1;
    for (int k = 0; k < shift; ++k) five *= 5;
    // odd * 2^-shift has the decimal digits odd * 5^shift. Drawing from lowest up to about 10 *
    // lowest puts that product near 16 digits, and the final | 1 makes it odd, so its last digit
    // is 5. For shift 1: 200000000000001 / 2 = 100000000000000.5.
    const uint64_t lowest = 1000000000000000ULL / five + 1;
    values.push_back(std::ldexp(static_cast<Extended>((lowest + random() % (9 * lowest)) | 1), -shift));
  }
  for (int i = 0; i < 200000; ++i) {
    const uint64_t mantissa = random() | (uint64_t{1} << 63);
    // With a 64-bit mantissa, exponents from -213 to 26 place the values between 2^-150 and 2^90.
    const int exponent = static_cast<int>(random() % 240) - 150 - 63;
    values.push_back(std::ldexp(static_cast<Extended>(mantissa), exponent));
  }
  for (int i = 0; i < 20000; ++i) {
    const uint64_t mantissa = random() | (uint64_t{1} << 63);
    // These are random magnitudes spread over most of the Extended exponent range.
    values.push_back(std::ldexp(static_cast<Extended>(mantissa), static_cast<int>(random() % 32000) - 16000));
  }
  // Only the first ten mismatches are reported, so a broken formatter does not flood the output;
  // the total is still checked below.
  int mismatches = 0;
  for (Extended v : values) {
    const std::string expected = PrintfReference(v);  // printf is the slow half: once per magnitude
    // Every generated value is positive, so the expected text for -v is the reference with a
    // leading "-".
    for (const auto& [got, want] : {std::pair{FormatExportNumber(v), expected}, {FormatExportNumber(-v), "-" + expected}})
      if (got != want && ++mismatches <= 10) ADD_FAILURE() << want << " != " << got;
  }
  EXPECT_EQ(mismatches, 0);
}

// Builds a run whose repeated-analysis value is repeatValue. Each x gets one stored value 2x, so
// formula 0, which doubles it, shows 4x: x = 10 gives 40.
std::unique_ptr<TDataBuffer> MakeRun(Extended repeatValue, std::vector<Extended> xs) {
  auto b = std::make_unique<TDataBuffer>();
  b->Data.SecParameterValue[0] = repeatValue;
  for (Extended x : xs) b->AppendPoint(x, std::vector<Extended>{x * 2});
  return b;
}

// Formula 0 doubles the stored value, formula 1 never compiles, formula 2
// fails at X = 1.
TExportFormulas SampleFormulas() {
  TExportFormulas f;
  f.Labels = {"V(out)", "bad", "1/(X-1)"};
  // Formula 1 does not compile, so its "bad" column is left out of the header and the rows
  // altogether.
  f.Compiles = [](std::size_t i, const TDataBuffer&) { return i != 1; };
  f.Evaluate = [](std::size_t i, const TDataBuffer& run, int32_t p) -> std::optional<Extended> {
    const Extended x = run.Point(p).X;
    if (i == 0) return run.Point(p).Values[0] * 2;
    // A failed evaluation leaves that cell as "?", as in the row for X = 1.
    if (x == 1) return std::nullopt;
    return 1 / (x - 1);
  };
  return f;
}

TEST(ExportTable, SingleTransientRun) {
  engine::TSimulationData record;
  auto run = MakeRun(0, {0, 0.5L, 1});
  // A space separates the columns and a comma is the decimal character. The block is the title,
  // the header, one row per point and an empty line: for x = 0.5 the stored 1 doubles to 2 and
  // 1/(0.5-1) is -2.
  auto lines = BuildExportTable(engine::kKindTransient, record, {run.get()}, SampleFormulas(), {' ', ','});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Analiza stanów nieustalonych:",
                       "Czas V(out) 1/(X-1)",
                       "0 0 -1",
                       "0,5 2 -2",
                       "1 4 ?",
                       "",
                   }));
  // Every line, including the last, ends in CR LF, so the trailing empty line becomes a blank line
  // in the file.
  EXPECT_EQ(JoinExportLines({"a", ""}), "a\r\n\r\n");
}

TEST(ExportTable, RepeatedRunsEachGetTheirOwnBlock) {
  engine::TSimulationData record;
  record.Parameter = "R1.R";
  record.SecParameter = "C1.C";
  auto first = MakeRun(1e-9L, {10});
  auto second = MakeRun(2.2e-9L, {10, 20});
  auto third = MakeRun(4.7e-9L, {});
  // Created first, second, third; the window's run list chose the second.
  auto order = ExportRunOrder({first.get(), second.get(), third.get()}, second.get());
  // The chosen run goes last and the others come newest first, which gives third, first, second.
  ASSERT_EQ(order, (std::vector<const TDataBuffer*>{third.get(), first.get(), second.get()}));

  // A DC run uses record.Parameter as the X column, and each block opens with
  // "SecParameter=value:", with the value in export format and decimal comma. The third run has no
  // points, so its block is only the heading, the header and the empty line.
  auto lines = BuildExportTable(engine::kKindDC, record, order, SampleFormulas(), {';', ','});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Parametryczna analiza stałoprądowa:",
                       "C1.C=4,7E-9:",
                       "R1.R;V(out);1/(X-1)",
                       "",
                       "C1.C=1E-9:",
                       "R1.R;V(out);1/(X-1)",
                       "10;40;0,111111111111111",
                       "",
                       "C1.C=2,2E-9:",
                       "R1.R;V(out);1/(X-1)",
                       "10;40;0,111111111111111",
                       "20;80;0,0526315789473684",
                       "",
                   }));
}

TEST(ExportTable, TitlesAndColumnsPerKind) {
  engine::TSimulationData record;
  record.Parameter = "Vin.DC";
  struct Case {
    uint8_t kind;
    const char *title, *column;
  } cases[] = {
      {engine::kKindDC, "Parametryczna analiza stałoprądowa:", "Vin.DC"},
      {engine::kKindTransient, "Analiza stanów nieustalonych:", "Czas"},
      {engine::kKindFrequency, "Analiza częstotliwościowa:", "Częstotliwość"},
      {engine::kKindAcParametric, "Parametryczna analiza częstotliwościowa:", "Vin.DC"},
      {engine::kKindFourier, "Transformata Fouriera:", "Częstotliwość"},
  };
  // A default TExportFormulas has no labels, so only the X column appears.
  TExportFormulas none;
  auto run = MakeRun(0, {});
  for (const auto& c : cases) {
    auto lines = BuildExportTable(c.kind, record, {run.get()}, none, {'\t', '.'});
    // With no points and no formulas, each kind gives three lines: the title, the X column and the
    // empty line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.title);
    EXPECT_EQ(lines[1], c.column);
  }
  // Without the run list's choice the newest run comes first.
  auto a = MakeRun(0, {}), b = MakeRun(0, {});
  // Without a chosen run, every run comes newest first.
  EXPECT_EQ(ExportRunOrder({a.get(), b.get()}, nullptr), (std::vector<const TDataBuffer*>{b.get(), a.get()}));
}

}  // namespace
}  // namespace nodra::results
