// The two marker values are compared bit for bit across the library seam.

#include "modelapi/model_api.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace nodra {
namespace {

// The 10 value bytes, most significant first.
std::array<unsigned char, 10> Bytes(Extended x) {
  // Zero-initialised, so every byte past the copied part stays zero.
  unsigned char raw[sizeof(Extended)] = {};
  // Only kCellSignificantBytes are copied from the value; the rest of the storage is not looked
  // at.
  std::memcpy(raw, &x, kCellSignificantBytes);
  std::array<unsigned char, 10> out{};
  // Reversing the first ten bytes turns the stored order, least significant first, into the
  // most-significant-first order used by the expected tables.
  for (int k = 0; k < 10; ++k) out[k] = raw[9 - k];
  return out;
}

TEST(ModelApi, MarkersHaveTheirExactBits) {
  const std::array<unsigned char, 10> noDerivative = {0x43, 0xF1, 0xC6, 0x51, 0x8A,
                                                      0x74, 0xEB, 0xD0, 0x3C, 0xFD};
  EXPECT_EQ(Bytes(kNoDerivative), noDerivative);
  const std::array<unsigned char, 10> structuralZero = {0x00, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(kStructuralZero), structuralZero);
  // The structural zero equals the smallest normal long double.
  EXPECT_EQ(kStructuralZero, std::numeric_limits<long double>::min());
  EXPECT_NEAR(static_cast<double>(kNoDerivative), 1.7E304, 1E290);
}

TEST(ModelApi, MarkerComparisonsAreExact) {
  struct TCase {
    const char* name;
    Extended value;
    bool structural;
    bool noDerivative;
  };
  const Extended min = std::numeric_limits<long double>::min();
  // Values next to each marker (the neighbouring ulp, the other sign, a subnormal, infinity, NaN)
  // must not match, which shows the checks compare exact bits and not ranges. Plain zero and
  // negative zero are not structural zeros either.
  const TCase cases[] = {
      {"structural zero", kStructuralZero, true, false},
      {"plain zero is a present entry", 0.0L, false, false},
      {"negative zero", -0.0L, false, false},
      {"next value above the structural zero", std::nextafter(min, 1.0L), false, false},
      {"negative structural zero", -kStructuralZero, false, false},
      {"subnormal", min / 2, false, false},
      {"no-derivative mark", kNoDerivative, false, true},
      {"one ulp above the mark (the literal 1.7E304L)", std::nextafter(kNoDerivative, kNoDerivative * 2), false, false},
      {"double 1.7E304", static_cast<Extended>(1.7E304), false, false},
      {"infinity", std::numeric_limits<Extended>::infinity(), false, false},
      {"NaN", std::numeric_limits<Extended>::quiet_NaN(), false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsStructuralZero(c.value), c.structural);
    EXPECT_EQ(IsNoDerivative(c.value), c.noDerivative);
  }
  // The literal 1.7E304L rounds to one ulp above the mark, so the mark cannot be written as that
  // literal.
  EXPECT_EQ(1.7E304L, std::nextafter(kNoDerivative, kNoDerivative * 2));
}

// Only the 10 value bytes count; whatever the padding of a cell holds.
TEST(ModelApi, PaddingBytesAreIgnored) {
  for (Extended marker : {kStructuralZero, kNoDerivative}) {
    unsigned char raw[sizeof(Extended)];
    // The non-zero fill stands in for padding; only the significant bytes are then overwritten
    // with the marker.
    std::memset(raw, 0xA5, sizeof raw);
    std::memcpy(raw, &marker, kCellSignificantBytes);
    Extended copy;
    std::memcpy(&copy, raw, sizeof copy);
    EXPECT_EQ(IsStructuralZero(copy), IsStructuralZero(marker));
    EXPECT_EQ(IsNoDerivative(copy), IsNoDerivative(marker));
  }
}

}  // namespace
}  // namespace nodra
