#include "engine/sparse_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace nodra::engine {
namespace {

// A row refilled and re-eliminated many times, its fill-ins coming back in a
// different order each time: lookups through the index must agree with a
// plain scan of the used entries.
TEST(SparseRow, IndexAgreesWithScanAcrossRefills) {
  TSparseRow indexed, plain;
  for (TSparseRow* row : {&indexed, &plain}) {
    for (int32_t c : {3, 0, 7}) row->Append(c);
    row->StructCount = row->Used;
  }
  indexed.BuildIndex();
  ASSERT_TRUE(indexed.Indexed());
  ASSERT_FALSE(plain.Indexed());

  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    for (TSparseRow* row : {&indexed, &plain}) row->Used = row->StructCount;
    // Up to 300 fill-in columns (forcing rehashes), in shuffled order.
    std::vector<int32_t> fills;
    for (int32_t c = 8; c < 8 + static_cast<int32_t>(random() % 300); ++c) fills.push_back(c);
    std::shuffle(fills.begin(), fills.end(), random);
    for (int32_t c : fills) {
      ASSERT_EQ(indexed.Find(c), -1) << "round " << round << " column " << c;
      EXPECT_EQ(indexed.Append(c), plain.Append(c));
    }
    for (int32_t c = -1; c < 400; ++c) ASSERT_EQ(indexed.Find(c), plain.Find(c)) << c;
  }
  EXPECT_EQ(indexed.Find(7), 2);
  EXPECT_EQ(indexed.Find(5), -1);
}

}  // namespace
}  // namespace nodra::engine
