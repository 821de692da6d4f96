/*
 * Covers the simulation settings record TConfiguration and the functions around it: its default
 * values, the per-key rules in Accepts, the search order of FirstInvalidSetting, the parsing of
 * "KEY=value" text, and the text round trip through SettingText and SetSetting. Table tests run
 * every case in a loop and tag each failure with the case's name. The round trip walks the
 * settings list from SimulationSettings, whose 15 entries the first test fixes.
 */
#include "engine/configuration.h"

#include <gtest/gtest.h>

#include <string>

namespace nodra::engine {
namespace {

TEST(Configuration, DefaultsAreAcceptedAndMatchTheTable) {
  TConfiguration c;
  EXPECT_EQ(c.ITL1, 100);
  EXPECT_EQ(c.ITL2, 80);
  EXPECT_EQ(c.ITL3, 1);
  EXPECT_EQ(c.ITL4, 10);
  EXPECT_EQ(c.SR, 10);
  EXPECT_EQ(c.TRL, 150);
  EXPECT_EQ(c.RELTOL, 0.0005L);
  EXPECT_EQ(c.ABSTOL, 1e-13L);
  EXPECT_EQ(c.RELLTE, 0.001L);
  EXPECT_EQ(c.ABSLTE, 1e-12L);
  EXPECT_EQ(c.MAXSC, 1e10L);
  EXPECT_TRUE(c.ATTEN);
  EXPECT_EQ(c.ATTEN_F, 2);
  EXPECT_EQ(c.ATTEN_R, 0.55L);
  EXPECT_EQ(c.Discr, 2);
  EXPECT_EQ(FirstInvalidSetting(c), std::nullopt);
  EXPECT_EQ(SimulationSettings().size(), 15u);
}

TEST(Configuration, AcceptanceRules) {
  struct Case {
    const char* name;
    const char* key;
    Extended value;
    bool accepted;
  };
  // The rules shown here: ITL limits must be positive whole numbers, TRL may be any integer
  // including zero and negatives, and SR, the tolerances and ABSLTE must be above zero. ATTEN_F
  // must exceed 1, ATTEN_R must exceed 0, Discr is 1 or 2, and the ATTEN flag is 0 or 1. Keys
  // match without regard to case.
  const Case cases[] = {
      {"iteration limit positive", "ITL1", 1, true},
      {"iteration limit zero", "ITL2", 0, false},
      {"iteration limit negative", "ITL4", -3, false},
      {"iteration limit fractional", "ITL3", 2.5L, false},
      {"restart count any sign", "TRL", -5, true},
      {"restart count zero", "TRL", 0, true},
      {"spread zero", "SR", 0, false},
      {"tolerance tiny positive", "ABSTOL", 1e-300L, true},
      {"tolerance negative", "RELTOL", -1e-3L, false},
      {"lte floor zero", "ABSLTE", 0, false},
      {"maxsc positive", "MAXSC", 5, true},
      {"same-direction factor one", "ATTEN_F", 1, false},
      {"same-direction factor above one", "ATTEN_F", 1.01L, true},
      {"reversed factor small", "ATTEN_R", 0.01L, true},
      {"reversed factor zero", "ATTEN_R", 0, false},
      {"method euler", "Discr", 1, true},
      {"method trapezoidal", "Discr", 2, true},
      {"method other", "Discr", 3, false},
      {"flag two", "ATTEN", 2, false},
      {"key case ignored", "reltol", 1e-4L, true},
      {"unknown key", "GMIN", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Accepts(c.key, c.value), c.accepted) << c.name;
}

// Faults are added one by one, and each time the earlier field in dialog order is named. RELTOL
// comes before ATTEN_F, and with both ITL4 and Discr invalid ITL4 is reported, so it precedes
// RELTOL and Discr.
TEST(Configuration, FirstInvalidSettingNamesTheFieldInDialogOrder) {
  TConfiguration c;
  c.ATTEN_F = 1;
  EXPECT_EQ(FirstInvalidSetting(c), "ATTEN_F");
  c.RELTOL = 0;
  EXPECT_EQ(FirstInvalidSetting(c), "RELTOL");
  c.Discr = 0;
  c.ITL4 = 0;
  EXPECT_EQ(FirstInvalidSetting(c), "ITL4");
}

TEST(Configuration, SetFromText) {
  struct Case {
    const char* name;
    const char* assignment;
    TSetResult result;
  };
  // UnknownKey is for a key not in the table. BadText is for text that does not parse as the
  // field's type: no '=', an empty value, a comma decimal, a fraction or an over-large value for
  // an integer field, or garbage. OutOfRange is for a value that parses but fails Accepts.
  const Case cases[] = {
      {"integer", "ITL1=250", TSetResult::Ok},
      {"integer with prefix", "TRL=1k", TSetResult::Ok},
      {"float with prefix", "ABSTOL=10p", TSetResult::Ok},
      {"float exponent", "RELLTE=2e-3", TSetResult::Ok},
      {"blanks around the value", "SR= 4.7k ", TSetResult::Ok},
      {"lower-case key", "maxsc=1G", TSetResult::Ok},
      {"damping off", "ATTEN=0", TSetResult::Ok},
      {"euler", "Discr=1", TSetResult::Ok},
      {"unknown key", "GMIN=1", TSetResult::UnknownKey},
      {"no equals sign", "ITL1", TSetResult::BadText},
      {"empty value", "ITL1=", TSetResult::BadText},
      {"comma decimal", "RELTOL=0,001", TSetResult::BadText},
      {"fractional integer", "ITL2=1.5", TSetResult::BadText},
      {"undefined value", "SR=???", TSetResult::BadText},
      {"integer too large", "ITL1=10G", TSetResult::BadText},
      {"zero limit", "ITL3=0", TSetResult::OutOfRange},
      {"factor not above one", "ATTEN_F=1", TSetResult::OutOfRange},
      {"flag out of range", "ATTEN=2", TSetResult::OutOfRange},
      {"method out of range", "Discr=3", TSetResult::OutOfRange},
  };
  for (const Case& c : cases) {
    TConfiguration config;
    TSetResult result = SetSettingAssignment(config, c.assignment);
    EXPECT_EQ(result, c.result) << c.name;
    // A rejected assignment must leave the record equal to a fresh default, so no field is half
    // written.
    if (result != TSetResult::Ok) {
      EXPECT_EQ(config, TConfiguration()) << c.name << ": record changed";
    }
  }

  // Assignments made one after another on one record: SI prefixes scale the value, so 1k gives
  // 1000, 10p gives 1e-11 and " 4.7k " gives 4700 with the blanks trimmed, while ATTEN=0 clears
  // the flag.
  TConfiguration c;
  ASSERT_EQ(SetSettingAssignment(c, "ITL1=250"), TSetResult::Ok);
  ASSERT_EQ(SetSettingAssignment(c, "TRL=1k"), TSetResult::Ok);
  ASSERT_EQ(SetSettingAssignment(c, "ABSTOL=10p"), TSetResult::Ok);
  ASSERT_EQ(SetSettingAssignment(c, "SR= 4.7k "), TSetResult::Ok);
  ASSERT_EQ(SetSettingAssignment(c, "ATTEN=0"), TSetResult::Ok);
  ASSERT_EQ(SetSettingAssignment(c, "Discr=1"), TSetResult::Ok);
  EXPECT_EQ(c.ITL1, 250);
  EXPECT_EQ(c.TRL, 1000);
  EXPECT_NEAR(static_cast<double>(c.ABSTOL), 1e-11, 1e-24);
  EXPECT_NEAR(static_cast<double>(c.SR), 4700, 1e-9);
  EXPECT_FALSE(c.ATTEN);
  EXPECT_EQ(c.Discr, 1);
}

// Every field gets a valid non-default value, including 1e-4000, which lies outside the double
// range, and 1/3. Equality after reloading therefore needs text that carries full long double
// precision.
TEST(Configuration, TextRoundTripKeepsEveryField) {
  TConfiguration changed;
  changed.ITL1 = 7;
  changed.ITL2 = 9;
  changed.ITL3 = 2;
  changed.ITL4 = 33;
  changed.SR = 0.1L;
  changed.TRL = -4;
  changed.RELTOL = 1.0L / 3;
  changed.ABSTOL = 1e-4000L;
  changed.RELLTE = 2.718281828459045235L;
  changed.ABSLTE = 3e-15L;
  changed.MAXSC = 123456789.125L;
  changed.ATTEN = false;
  changed.ATTEN_F = 1.5L;
  changed.ATTEN_R = 0.3L;
  changed.Discr = 1;
  ASSERT_EQ(FirstInvalidSetting(changed), std::nullopt);

  TConfiguration loaded;
  for (const TSettingInfo& info : SimulationSettings()) {
    std::optional<std::string> text = SettingText(changed, info.Key);
    ASSERT_TRUE(text) << info.Key;
    EXPECT_EQ(SetSetting(loaded, info.Key, *text), TSetResult::Ok) << info.Key << "=" << *text;
  }
  EXPECT_EQ(loaded, changed);
  EXPECT_EQ(SettingText(changed, "nothing"), std::nullopt);
  // A true flag is written as "1".
  EXPECT_EQ(SettingText(TConfiguration(), "ATTEN"), "1");
}

}  // namespace
}  // namespace nodra::engine
