/*
 * Tests the number and text helpers: reading and writing values with engineering prefixes, round
 * trips between the two, window rectangles, '@'-separated lists, numeric helpers, name checks and
 * hashes. Most tests are tables checked in a loop; ParseCase and ExpectParses share the parse
 * tables, where nullopt means the parse must fail.
 */
#include "ntl/scaled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nodra::ntl {
namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::optional<Extended> value;  // nullopt: the parse fails
};

void ExpectParses(const ParseCase& c, std::optional<Extended> got) {
  // The presence check is an ASSERT, so *got is never read when the parse failed but a value was
  // expected.
  ASSERT_EQ(got.has_value(), c.value.has_value()) << c.name << " '" << c.text << "'";
  if (c.value) {
    EXPECT_EQ(*got, *c.value) << c.name << " '" << c.text << "'";
  }
}

// ParseScaled is case-sensitive about prefixes (M mega, m milli) and ignores a trailing unit
// letter, which is why "10K" reads 10, but a prefix followed by a unit fails. A leading "?" reads
// as kUndefined whatever follows. Exponents below the range read as 0, while overflow fails, also
// when the prefix pushes the value past the range. The long mantissa cases show that the digit
// count alone does not cause overflow.
TEST(Scaled, ParseScaledReadsNtlNumbers) {
  const ParseCase cases[] = {
      {"kilo", "4.7k", 4700},
      {"nano", "100n", 1e-7L},
      {"mega is upper case", "1M", 1e6L},
      {"milli is lower case", "1m", 1e-3L},
      {"atto", "3a", 3e-18L},
      {"tera", "2T", 2e12L},
      {"micro", "47u", 47e-6L},
      {"negative exponent", "1e-3", 1e-3L},
      {"signed upper exponent", "2.5E+6", 2.5e6L},
      {"plain integer", "10", 10},
      {"decimal", "123.4", 123.4L},
      {"leading zeros", "0.00150", 0.0015L},
      {"minus then plus", "-+5", -5},
      {"negative with prefix", "-2.2m", -2.2e-3L},
      {"leading point", ".5", 0.5},
      {"trailing point", "5.", 5},
      {"undefined", "?anything", kUndefined},
      {"unit letter ignored", "10V", 10},
      {"upper K is no prefix", "10K", 10},
      {"exponent below range reads as zero", "1e-99999", 0},
      {"long number", "1" + std::string(999, '0') + "e-999", 1},
      {"long fraction", "0." + std::string(500, '0') + "25e502", 25},
      {"prefix and unit", "10kV", std::nullopt},
      {"two points", "1.2.3", std::nullopt},
      {"empty", "", std::nullopt},
      {"lone sign", "-", std::nullopt},
      {"prefix without digits", "k", std::nullopt},
      {"lone point", ".", std::nullopt},
      {"plus then minus", "+-5", std::nullopt},
      {"exponent without digits", "1e", std::nullopt},
      {"undefined exponent", "1e?", std::nullopt},
      {"overflow", "1e99999", std::nullopt},
      {"prefix pushes past the range", "1e4932k", std::nullopt},
      {"exponent on exponent on exponent", "1e1e1e1e1", std::nullopt},
  };
  for (const auto& c : cases) ExpectParses(c, ParseScaled(c.text));
}

TEST(Scaled, ParseScaledFieldReadsDialogText) {
  const ParseCase cases[] = {
      {"blanks around", " 4.7k ", 4700},
      {"blank before prefix", "1.5 k", 1500},
      {"exponent and prefix", "1e3k", 1e6L},
      {"signed", "-2.5m", -2.5e-3L},
      {"plus sign", "+3", 3},
      {"leading point", ".25", 0.25},
      {"undefined", "???", kUndefined},
      {"comma", "4,7k", std::nullopt},
      {"prefix alone", "k", std::nullopt},
      {"empty", "", std::nullopt},
      {"blanks only", "   ", std::nullopt},
      {"upper K", "4.7K", std::nullopt},
      {"two numbers", "10 20", std::nullopt},
      {"question mark text", "?x", std::nullopt},
      {"infinity", "inf", std::nullopt},
      {"not a number", "nan", std::nullopt},
      {"hexadecimal", "0x10", std::nullopt},
      {"exponent without digits", "1e", std::nullopt},
      {"overflow", "1e5000", std::nullopt},
  };
  for (const auto& c : cases) ExpectParses(c, ParseScaledField(c.text));
}

// FormatScaled rounds to digits significant figures before choosing a prefix, so 999999 at 4
// digits becomes 1.000e6 and prints "1M". Beyond tera it writes a mantissa below 1000 with an
// exponent that is a multiple of 3, so 1e100 gives "10e99". Below atto it prints "0" unless
// rounding lifts the value: 9.9999e-19 rounds to 1.000e-18 ("1a"), while 9.9994e-19 rounds to
// 9.999e-19 ("0").
TEST(Scaled, FormatScaledWritesEngineeringNotation) {
  struct Case {
    const char* name;
    Extended value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {"kilo", 1500, 4, "1.5k"},
      {"micro", 0.000047L, 4, "47u"},
      {"rounds into the next prefix", 999999, 4, "1M"},
      {"rounds up to 1k", 999.96L, 4, "1k"},
      {"rounds within the prefix", 9.9996L, 4, "10"},
      {"above tera", 2.5e15L, 4, "2.5e15"},
      {"tera", 1e13L, 6, "10T"},
      {"first power past tera", 1e15L, 6, "1e15"},
      {"rounds past tera", 999.95e12L, 4, "1e15"},
      {"negative above tera", -1e15L, 6, "-1e15"},
      {"far above", 1e100L, 6, "10e99"},
      {"below atto", 1e-20L, 4, "0"},
      {"atto", 1e-18L, 4, "1a"},
      {"rounds up into atto", 9.9999e-19L, 4, "1a"},
      {"stays below atto", 9.9994e-19L, 4, "0"},
      {"zero", 0, 6, "0"},
      {"negative zero", -0.0L, 6, "0"},
      {"negative milli", -0.0022L, 4, "-2.2m"},
      {"one", 1, 4, "1"},
      {"all digits kept", 123456, 6, "123.456k"},
      {"fewer digits than the integer part", 123456, 2, "120k"},
      {"decimal tie rounds up", 0.0015L, 1, "2m"},
      {"truncated", 3.14159L, 3, "3.14"},
      {"tenth", 0.1L, 4, "100m"},
      {"undefined", kUndefined, 4, "???"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatScaled(c.value, c.digits), c.text) << c.name;
  }
}

// At 18 significant digits both parsers give back the exact value for decimals of up to 18 digits,
// including exponents far beyond tera.
TEST(Scaled, FormattedValuesReadBack) {
  // Decimals of up to 18 digits come back exactly.
  const char* exact[] = {"4.7k", "100n", "1.23456789012345678", "-2.2m", "2.5e15", "1e300", "3.3a", "999.999999",
                         "7.25e-12", "1e4900"};
  for (const char* text : exact) {
    const Extended value = *ParseScaled(text);
    for (auto parse : {ParseScaled, ParseScaledField}) {
      const auto back = parse(FormatScaled(value, 18));
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_EQ(*back, value) << text << " via " << FormatScaled(value, 18);
    }
  }
  // Computed values come back to the requested precision.
  for (int k = -16; k <= 30; k += 2) {
    for (Extended base : {1.0L / 3, std::acos(-1.0L), -2.0L / 7, 999.9999L}) {
      const Extended value = base * std::pow(10.0L, static_cast<Extended>(k));
      const auto six = ParseScaled(FormatScaled(value, 6));
      const auto full = ParseScaledField(FormatScaled(value, 18));
      ASSERT_TRUE(six && full) << FormatScaled(value, 6);
      EXPECT_LE(std::fabs(*six / value - 1), 5e-6L) << FormatScaled(value, 6);
      EXPECT_LE(std::fabs(*full / value - 1), 1e-17L) << FormatScaled(value, 18);
    }
  }
  EXPECT_TRUE(IsUndefined(*ParseScaled(FormatScaled(kUndefined, 4))));
  EXPECT_TRUE(IsUndefined(*ParseScaledField(FormatScaled(kUndefined, 4))));
  // A value that differs by a relative 1e-15 from the general form of kUndefined, shown below as
  // 1.7e+304, is not taken as undefined.
  EXPECT_FALSE(IsUndefined(1.7e304L * (1 + 1e-15L)));
}

// FormatGeneral uses digits as significant figures with exponent form for small and large values;
// negative zero prints without its sign.
TEST(Scaled, FormatGeneral) {
  struct Case {
    const char* name;
    Extended value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {"tenth", 0.1L, 15, "0.1"},
      {"integer", 100, 15, "100"},
      {"small", 1e-7L, 15, "1e-07"},
      {"large", 123456789012345678.0L, 15, "1.23456789012346e+17"},
      {"negative", -2.5L, 15, "-2.5"},
      {"negative zero", -0.0L, 15, "0"},
      {"undefined", kUndefined, 15, "1.7e+304"},
      {"few digits", 2.0L / 3, 3, "0.667"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, c.digits), c.text) << c.name;
}

// A rectangle is four integers, and each field that is missing or unreadable falls back on its own
// default from 10 10 400 300, e.g. "1.5" in the third place gives 400. Scaled values and numbers
// too large for the field count as unreadable, and fields past the fourth are ignored.
TEST(Scaled, WindowRects) {
  struct Case {
    const char* name;
    const char* text;
    TWindowRect rect;
  };
  const Case cases[] = {
      {"all four", "10 10 460 300", {10, 10, 460, 300}},
      {"empty gives defaults", "", {10, 10, 400, 300}},
      {"missing ones default", "1 2", {1, 2, 400, 300}},
      {"unreadable ones default", "a 5 1.5 7", {10, 5, 400, 7}},
      {"signs", "-5 +3 7 8", {-5, 3, 7, 8}},
      {"scaled is not an integer", "1k 2 3 4", {10, 2, 3, 4}},
      {"too large", "99999999999 1 2 3", {10, 1, 2, 3}},
      {"extra ignored", "1 2 3 4 5", {1, 2, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWindowRect(c.text), c.rect) << c.name;
  EXPECT_EQ(FormatWindowRect({10, 10, 460, 300}), "10 10 460 300");
  const TWindowRect r{-3, 0, 1024, 768};
  EXPECT_EQ(ParseWindowRect(FormatWindowRect(r)), r);
}

// JoinList ends every item with the separator, and SplitList drops only the one empty piece after
// a closing separator, so "@" gives a single empty item and lists with empty items round-trip
// unchanged.
TEST(Scaled, Lists) {
  struct Case {
    const char* name;
    const char* text;
    char separator;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"empty", "", '@', {}},
      {"closing separator", "a@b@", '@', {"a", "b"}},
      {"open last piece", "a@b", '@', {"a", "b"}},
      {"empty piece inside", "a@@b", '@', {"a", "", "b"}},
      {"separator only", "@", '@', {""}},
      {"star separator", "x*y", '*', {"x", "y"}},
      {"other separator is text", "x*y", '@', {"x*y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitList(c.text, c.separator), c.items) << c.name;
  EXPECT_EQ(JoinList({"a", "b"}), "a@b@");
  EXPECT_EQ(JoinList({}), "");
  for (const std::vector<std::string>& items :
       {std::vector<std::string>{"a", "", "b"}, std::vector<std::string>{""}, std::vector<std::string>{"R1", "C 2"}}) {
    EXPECT_EQ(SplitList(JoinList(items), '@'), items);
  }
}

TEST(Scaled, NumericHelpers) {
  // These cases match a relative tolerance of the first argument around the second, with the edge
  // itself counting as outside: |1.05 - 1| = 0.05 lies within 0.1, while 0.1 does not.
  EXPECT_TRUE(IsNear(0.1L, 1, 1.05L));
  EXPECT_FALSE(IsNear(0.1L, 1, 1.1L));  // strictly inside
  EXPECT_FALSE(IsNear(0, 1, 1));
  // RelativeRatio(2, -1) gives 0.5; a zero first argument gives 0 when the second is also 0, and
  // otherwise a very large finite number rather than infinity.
  EXPECT_EQ(RelativeRatio(2, -1), 0.5L);
  EXPECT_EQ(RelativeRatio(0, 0), 0);
  EXPECT_TRUE(std::isfinite(RelativeRatio(0, 1)));
  EXPECT_GT(RelativeRatio(0, 1), 1e3999L);
  EXPECT_EQ(Sign(-0.5L), -1);
  EXPECT_EQ(Sign(0), 0);
  // Sign looks only at the sign, so even a tiny long double such as 1e-4000 counts as positive.
  EXPECT_EQ(Sign(1e-4000L), 1);
}

// StripTrailingNumber removes trailing digits and returns their value, leading zeros included
// ("X007" gives 7). When there are no trailing digits, or their value does not fit an int, it
// returns -1 and leaves the name unchanged.
TEST(Scaled, StripTrailingNumber) {
  struct Case {
    const char* name;
    const char* before;
    int number;
    const char* after;
  };
  const Case cases[] = {
      {"simple", "R12", 12, "R"},
      {"no digits", "R", -1, "R"},
      {"digits inside only", "R1a", -1, "R1a"},
      {"only digits", "12", 12, ""},
      {"leading zeros", "X007", 7, "X"},
      {"empty", "", -1, ""},
      {"too long for an int", "R99999999999", -1, "R99999999999"},
  };
  for (const auto& c : cases) {
    std::string name = c.before;
    EXPECT_EQ(StripTrailingNumber(name), c.number) << c.name;
    EXPECT_EQ(name, c.after) << c.name;
  }
}

// A valid name starts with a letter, '_', '#' or '&' and continues with letters, digits and
// underscores; '#' is accepted alone but not later in the name, and bytes outside ASCII are
// rejected.
TEST(Scaled, IsValidName) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {{"a", true},     {"_x1", true},  {"R1", true},  {"#net", true}, {"&x", true},
                        {"#", true},     {"#1", true},   {"1a", false}, {"", false},    {"a-b", false},
                        {"a.b", false},  {"$a", false},  {"a#", false}, {"\xE9", false}, {"a b", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << "'" << c.text << "'";
}

// The expected hashes are fixed results. The string cases cover empty input, bytes above 127 read
// as unsigned, and sums that wrap to negative values.
TEST(Scaled, Hashes) {
  struct StringCase {
    const char* name;
    std::string text;
    int64_t hash;
  };
  const StringCase strings[] = {
      {"empty", "", 0},
      {"one letter", "A", 163584045},
      {"two letters", "AB", 525762721},
      {"high byte counts as unsigned", "\xFF", 564829715},
      {"multiplier wraps negative", std::string(120, '\0') + "\x01", -130350843},
      {"negative sum stays negative", std::string(120, '\0') + "\x05\x05", -214061965},
  };
  for (const auto& c : strings) EXPECT_EQ(StringHash(c.text), c.hash) << c.name;

  struct FloatCase {
    const char* name;
    Extended x;
    int64_t hash;
  };
  // The float cases cover zero, negative values and exponents, exponent parts that wrap, and
  // halfway values that round to even in either direction.
  const FloatCase floats[] = {
      {"zero", 0, 0},
      {"one", 1, 1500000000},
      {"negative", -3, 1250000000},
      {"negative exponent", 0.25L, -500000000},
      {"exponent part wraps", 4, -794967296},
      {"large exponent wraps", std::ldexp(1.0L, 100), -1579215104},
      {"half rounds to even, down", 513.0L / 1024, 500976562},
      {"half rounds to even, up", 515.0L / 1024, 502929688},
  };
  for (const auto& c : floats) EXPECT_EQ(FloatHash(c.x), c.hash) << c.name;
}

}  // namespace
}  // namespace nodra::ntl
