// The colour table: defaults, index folding, inversion and the stored values.

#include "results/color_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace nodra::results {
namespace {

// Entries from 16 up to kSize all default to 0.
TEST(ColorTable, DefaultsAreTheStandardSixteenThenBlack) {
  const TColorTable t;
  EXPECT_EQ(t.Colors[0], 0x000000u);   // black
  EXPECT_EQ(t.Colors[1], 0x800000u);   // navy: blue in the high byte
  EXPECT_EQ(t.Colors[4], 0x000080u);   // maroon: red in the low byte
  EXPECT_EQ(t.Colors[7], 0xC0C0C0u);   // silver
  EXPECT_EQ(t.Colors[12], 0x0000FFu);  // red
  EXPECT_EQ(t.Colors[14], 0x00FFFFu);  // yellow
  EXPECT_EQ(t.Colors[15], 0xFFFFFFu);  // white
  for (int i = 16; i < TColorTable::kSize; ++i) EXPECT_EQ(t.Colors[i], 0u) << i;
}

// Each entry holds three times its index, so the colour returned shows which entry was picked.
// Indices fold modulo 256 on their magnitude: 265 gives 9, -300 gives 44, and INT_MAX gives 255.
// INT_MIN's magnitude, 2^31, is a multiple of 256 and gives 0.
TEST(ColorTable, AnyIndexFoldsIntoTheTable) {
  TColorTable t;
  for (int i = 0; i < TColorTable::kSize; ++i) t.Colors[i] = static_cast<TColor>(i * 3);
  struct Row {
    const char* name;
    int index;
    int entry;
  } rows[] = {{"plain", 12, 12}, {"past the end", 256 + 9, 9}, {"negative", -12, 12},
              {"negative past the end", -300, 44}, {"largest", INT_MAX, 255}, {"smallest", INT_MIN, 0}};
  for (const Row& r : rows) EXPECT_EQ(t.ColorOf(r.index), static_cast<TColor>(r.entry * 3)) << r.name;
}

// Invert replaces each entry by 0xFFFFFF minus itself, so applying it twice gives back every
// entry.
TEST(ColorTable, InvertingTwiceRestoresTheTable) {
  TColorTable t;
  t.Colors[20] = 0x123456;
  const TColorTable before = t;
  t.Invert();
  EXPECT_EQ(t.Colors[0], 0xFFFFFFu);
  EXPECT_EQ(t.Colors[15], 0u);
  EXPECT_EQ(t.Colors[20], 0xFFFFFFu - 0x123456u);
  t.Invert();
  EXPECT_EQ(t, before);
}

// Save writes one value per entry, 256 in all, named Color followed by the index. Load overwrites
// every entry it gets a valid value for, so the loaded table matches even the inverted one.
TEST(ColorTable, SaveThenLoadRoundTripAndBadValuesKeepDefaults) {
  TColorTable saved;
  saved.Colors[3] = 0x010203;
  saved.Colors[200] = 0xABCDEF;
  saved.Invert();
  std::map<std::string, int64_t> store;
  saved.Save([&](const std::string& name, int64_t value) { store[name] = value; });
  EXPECT_EQ(store.size(), 256u);
  EXPECT_EQ(store.at("Color200"), 0xFFFFFF - 0xABCDEF);

  TColorTable loaded;
  loaded.Load([&](const std::string& name) -> std::optional<int64_t> { return store.at(name); });
  EXPECT_EQ(loaded, saved);

  store["Color1"] = -1;            // no colour
  store["Color2"] = 0x1000000;     // past 24 bits
  store.erase("Color3");           // missing
  // Where the value is negative, past 24 bits or missing, the entry keeps its default while the
  // other entries still load.
  TColorTable partial;
  partial.Load([&](const std::string& name) -> std::optional<int64_t> {
    auto it = store.find(name);
    return it == store.end() ? std::nullopt : std::optional<int64_t>(it->second);
  });
  const TColorTable defaults;
  EXPECT_EQ(partial.Colors[1], defaults.Colors[1]);
  EXPECT_EQ(partial.Colors[2], defaults.Colors[2]);
  EXPECT_EQ(partial.Colors[3], defaults.Colors[3]);
  EXPECT_EQ(partial.Colors[200], saved.Colors[200]);
}

}  // namespace
}  // namespace nodra::results
