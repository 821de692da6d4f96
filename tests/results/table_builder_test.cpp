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
      {"infinity", std::numeric_limits<Extended>::infinity(), '.', "INF"},
      {"not a number", std::numeric_limits<Extended>::quiet_NaN(), '.', "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatExportNumber(c.value, c.decimal), c.expected) << c.name;
}

// The digits printf gives, "d.dddddddddddddde±x", laid out as the export
// writes them with '.': the reference the fast digit path must match.
std::string PrintfReference(Extended value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(value));
  std::string text(buf);
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::stoi(text.substr(e + 1));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = value < 0 ? "-" : "";
  if (exponent < -5 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "E" + std::to_string(exponent);
  }
  if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
  }
  return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
}

// Random 64-bit mantissas over the whole exponent range, exact ties
// (2^-22 has 16 digits ending in 5), values next to powers of ten and to
// the rounding boundary, and 80-bit results of the kind a transient stores.
TEST(ExportNumber, SameDigitsAsPrintfEverywhere) {
  std::vector<Extended> values = {std::ldexp(1.0L, -22), std::ldexp(3.0L, -23), std::ldexp(1.0L, -40),
                                  0.1L, 1e-13L, 1e14L, 1e-14L, 9.99999999999999e-14L, 99999999999999.95L,
                                  999999999999999.5L, 0.0049999999999999995L, 1.0L / 3e-10L, 5e-3L / 2500,
                                  std::numeric_limits<Extended>::denorm_min(), std::numeric_limits<Extended>::max()};
  for (int e = -30; e <= 30; ++e) {
    const Extended p = std::pow(10.0L, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.0L), std::nextafter(p, 2 * p), p * 0.999999999999999L,
                                 p * 9.999999999999995L, p * 1.000000000000005L});
  }
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t mantissa = random() | (uint64_t{1} << 63);
    const int exponent = static_cast<int>(random() % 240) - 150 - 63;
    values.push_back(std::ldexp(static_cast<Extended>(mantissa), exponent));
  }
  for (int i = 0; i < 20000; ++i) {
    const uint64_t mantissa = random() | (uint64_t{1} << 63);
    values.push_back(std::ldexp(static_cast<Extended>(mantissa), static_cast<int>(random() % 32000) - 16000));
  }
  int mismatches = 0;
  for (Extended v : values)
    for (Extended signedValue : {v, -v}) {
      const std::string expected = PrintfReference(signedValue);
      const std::string got = FormatExportNumber(signedValue);
      if (got != expected && ++mismatches <= 10) ADD_FAILURE() << expected << " != " << got;
    }
  EXPECT_EQ(mismatches, 0);
}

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
  f.Compiles = [](std::size_t i, const TDataBuffer&) { return i != 1; };
  f.Evaluate = [](std::size_t i, const TDataBuffer& run, int32_t p) -> std::optional<Extended> {
    const Extended x = run.Point(p).X;
    if (i == 0) return run.Point(p).Values[0] * 2;
    if (x == 1) return std::nullopt;
    return 1 / (x - 1);
  };
  return f;
}

TEST(ExportTable, SingleTransientRun) {
  engine::TSimulationData record;
  auto run = MakeRun(0, {0, 0.5L, 1});
  auto lines = BuildExportTable(engine::kKindTransient, record, {run.get()}, SampleFormulas(), {' ', ','});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Analiza stanów nieustalonych:",
                       "Czas V(out) 1/(X-1)",
                       "0 0 -1",
                       "0,5 2 -2",
                       "1 4 ?",
                       "",
                   }));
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
  ASSERT_EQ(order, (std::vector<const TDataBuffer*>{third.get(), first.get(), second.get()}));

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
  TExportFormulas none;
  auto run = MakeRun(0, {});
  for (const auto& c : cases) {
    auto lines = BuildExportTable(c.kind, record, {run.get()}, none, {'\t', '.'});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.title);
    EXPECT_EQ(lines[1], c.column);
  }
  // Without the run list's choice the newest run comes first.
  auto a = MakeRun(0, {}), b = MakeRun(0, {});
  EXPECT_EQ(ExportRunOrder({a.get(), b.get()}, nullptr), (std::vector<const TDataBuffer*>{b.get(), a.get()}));
}

}  // namespace
}  // namespace nodra::results
