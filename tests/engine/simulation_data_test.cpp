/*
 * Tests how a simulation record is saved and loaded through key-value callbacks: SaveToMap gathers
 * what Save emits into a sorted map, and LoadFromMap serves Load from such a map, returning
 * nullopt for an absent key. The tests cover the defaults for missing keys, a full round trip,
 * tolerant parsing of booleans and numbers, clamping of hand-edited values, and the 64-value limit
 * on repeat values.
 */
#include "engine/simulation_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/engine_messages.h"
#include "ntl/messages.h"

namespace nodra::engine {
namespace {

using TKeys = std::map<std::string, std::string>;

TKeys SaveToMap(const TSimulationData& d) {
  TKeys keys;
  d.Save([&](const std::string& k, const std::string& v) { keys[k] = v; });
  return keys;
}

// An absent key yields nullopt, which leaves that field at its default, as the first test relies
// on.
TSimulationData LoadFromMap(const TKeys& keys) {
  TSimulationData d;
  d.Load([&](const std::string& k) -> std::optional<std::string> {
    auto it = keys.find(k);
    if (it == keys.end()) return std::nullopt;
    return it->second;
  });
  return d;
}

TEST(SimulationData, MissingKeysGiveTheDefaults) {
  TSimulationData d = LoadFromMap({});
  EXPECT_EQ(d, TSimulationData{});
  EXPECT_EQ(d.XStart, 0);
  EXPECT_TRUE(d.BiasPtStart);
  EXPECT_EQ(d.MaxSampleCount, 1e11f);
  EXPECT_EQ(d.MinSampleCount, 50);
  EXPECT_EQ(d.Precision, 0.001L);
  EXPECT_EQ(d.VLimit, 0.01L);
  EXPECT_EQ(d.CrvLimit, 2);
  EXPECT_EQ(d.Frequency, 1000);
  EXPECT_FALSE(d.LogXAxis);
  EXPECT_EQ(d.SecParameterCount, 0);
}

TEST(SimulationData, SaveThenLoadKeepsEveryStoredField) {
  TSimulationData d;
  d.XStart = 1e-6L;
  d.XStop = 0.25L;
  d.BiasPtStart = false;
  d.MaxSampleCount = 1e6f;
  d.MinSampleCount = 123;
  d.Precision = 0.0005L;
  d.VLimit = 0.005L;
  d.CrvLimit = 3.5L;
  d.Parameter = "R1.R";
  d.SecParameter = "C2.C";
  d.SecParameterCount = 3;
  d.SecParameterValue[0] = 1;
  d.SecParameterValue[1] = 2.5L;
  d.SecParameterValue[63] = -7;  // beyond the count, still stored
  d.SecParameterType = 2;
  d.LogXAxis = true;
  d.Frequency = 50;
  for (int n = 1; n <= 10; ++n) {
    d.Int(n) = n * 1000 - 3;
    d.Ext(n) = n * 0.125L;
  }
  d.Bool(1) = true;
  d.Bool(5) = true;
  d.Str(1) = "alpha";
  d.Str(5) = "omega z spacją";

  TKeys keys = SaveToMap(d);
  EXPECT_EQ(keys.at("BiasPtStart"), "0");
  EXPECT_EQ(keys.at("LogXAxis"), "1");
  // Numbers are written in their short form: 0.25 as "0.25" and 1e6 as "1e+06".
  EXPECT_EQ(keys.at("XStop"), "0.25");
  EXPECT_EQ(keys.at("MaxSampleCount"), "1e+06");
  EXPECT_EQ(keys.at("SecParameterValue63"), "-7");
  EXPECT_EQ(keys.at("Int10"), "9997");
  EXPECT_EQ(keys.count("SecParameterIndex"), 0u);
  // The count shows that all 64 repeat values are written even though SecParameterCount is 3, that
  // ten Int and ten Ext slots are written, and that five Bool and five Str slots are written.
  EXPECT_EQ(keys.size(), 8u + 2 + 64 + 2 + 2 + 10 + 10 + 5 + 5);

  // SecParameterIndex is not saved, so it is set on both sides before the records are compared.
  d.SecParameterIndex = 7;  // a buffer's own index never goes to a file
  TSimulationData back = LoadFromMap(keys);
  back.SecParameterIndex = 7;
  // Extended values only an extended number holds come back exactly too.
  EXPECT_EQ(back, d);
}

TEST(SimulationData, ReadsBothBooleanFormsAndIgnoresBadText) {
  struct Case {
    const char* name;
    const char* text;
    bool expected;  // BiasPtStart defaults to true
  } cases[] = {
      {"one", "1", true},     {"zero", "0", false},      {"True", "True", true},
      {"false lower", "false", false}, {"FALSE upper", "FALSE", false}, {"other integer", "5", true},
      {"garbage keeps default", "maybe", true}, {"empty keeps default", "", true},
  };
  for (const auto& c : cases) {
    TSimulationData d = LoadFromMap({{"BiasPtStart", c.text}});
    EXPECT_EQ(d.BiasPtStart, c.expected) << c.name;
  }
  // A decimal comma and trailing letters leave their fields at 0, while spaces around " 2e3 " are
  // accepted and give 2000.
  TSimulationData d = LoadFromMap({{"XStop", "1,5"}, {"Int3", "12abc"}, {"Frequency", " 2e3 "}});
  EXPECT_EQ(d.XStop, 0) << "a decimal comma is not a number here";
  EXPECT_EQ(d.Int(3), 0);
  EXPECT_EQ(d.Frequency, 2000);
}

TEST(SimulationData, HandEditedValuesOutOfRangeAreTamed) {
  // 500 is clamped to kMaxRepeatValues, 1e300 overflows the float field to infinity, and -4 is
  // raised to 0.
  TSimulationData d = LoadFromMap({{"SecParameterCount", "500"}, {"MaxSampleCount", "1e300"}});
  EXPECT_EQ(d.SecParameterCount, kMaxRepeatValues);
  EXPECT_TRUE(std::isinf(d.MaxSampleCount));
  EXPECT_EQ(LoadFromMap({{"SecParameterCount", "-4"}}).SecParameterCount, 0);
}

TEST(SimulationData, MoreThan64RepeatValuesAreRefused) {
  TSimulationData d;
  std::vector<Extended> values64(64, 1.5L), values65(65, 2.5L);
  // Sixty-five values are refused with the too-many message, and the record is left equal to a
  // fresh one.
  auto error = SetRepeatValues(d, "R1", values65);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, Msg(kMsgTooManyRepeatValues));
  EXPECT_FALSE(error->empty());
  EXPECT_EQ(d, TSimulationData{}) << "a refused commit leaves the record alone";

  EXPECT_FALSE(SetRepeatValues(d, "R1", values64).has_value());
  EXPECT_EQ(d.SecParameter, "R1");
  EXPECT_EQ(d.SecParameterCount, 64);
  EXPECT_EQ(d.RepeatValues(), values64);
  // A count of zero is within the limit.
  EXPECT_FALSE(CheckRepeatValueCount(0).has_value());
}

}  // namespace
}  // namespace nodra::engine
