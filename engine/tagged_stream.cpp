/*
 * Writes and reads a byte stream in which each value is a tag byte followed by a little-endian
 * payload, with integers in the narrowest width that holds them and extended values in the 10-byte
 * 80-bit layout. EncodeExtended and DecodeExtended convert between Extended and that layout
 * through frexp and ldexp rather than the host's own bytes. TTaggedReader keeps a position and a
 * failure flag: once a read fails, every later read returns nullopt, so a run of reads stops at
 * the first bad byte. A raw single is written and read without a tag.
 */
#include "engine/tagged_stream.h"

#include <bit>
#include <cmath>
#include <limits>

namespace nodra::engine {

namespace {

constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
constexpr uint64_t kIntegerBit = 1ull << 63;
// A denormal's value is mantissa * 2^-(16382 + 63).
constexpr int kDenormalShift = 16382 + 63;

}  // namespace

std::array<uint8_t, 10> EncodeExtended(Extended value) {
  uint64_t mantissa = 0;
  int exponent = 0;
  if (std::isnan(value)) {
    exponent = kMaxExponent;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = kMaxExponent;
    mantissa = kIntegerBit;
  } else if (value != 0) {
    Extended magnitude = std::fabs(value);
    int e = 0;
    Extended m = std::frexp(magnitude, &e);  // magnitude = m * 2^e, 0.5 <= m < 1
    // frexp gives 0.5 <= m < 1, so the leading bit has weight 2^(e-1); e.g. 1.0 gives m = 0.5 and
    // e = 1, a biased exponent of 16383 and a mantissa of 2^63, the explicit integer bit.
    exponent = e - 1 + kBias;
    if (exponent <= 0) {
      // Too small for a normal number: a denormal, or zero.
      Extended scaled = std::round(std::ldexp(magnitude, kDenormalShift));
      mantissa = static_cast<uint64_t>(scaled);
      // Rounding may reach 2^63, which is the smallest normal: the same value stored with exponent
      // 1.
      exponent = mantissa >= kIntegerBit ? 1 : 0;
    } else {
      // Exact with a 64-bit long double mantissa; rounds where the host has more.
      Extended scaled = std::round(std::ldexp(m, 64));
      // An m just below 1 can round to 2^64; it becomes 2^63 with the exponent one higher.
      if (scaled >= std::ldexp(Extended{1}, 64)) {
        scaled = std::ldexp(Extended{1}, 63);
        ++exponent;
      }
      mantissa = static_cast<uint64_t>(scaled);
    }
    if (exponent >= kMaxExponent) {
      exponent = kMaxExponent;
      mantissa = kIntegerBit;
    }
  }
  uint16_t signExponent = static_cast<uint16_t>(exponent) | (std::signbit(value) ? 0x8000 : 0);
  std::array<uint8_t, 10> bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  bytes[8] = static_cast<uint8_t>(signExponent);
  bytes[9] = static_cast<uint8_t>(signExponent >> 8);
  return bytes;
}

Extended DecodeExtended(const std::array<uint8_t, 10>& bytes) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  int signExponent = bytes[8] | (bytes[9] << 8);
  bool negative = (signExponent & 0x8000) != 0;
  int exponent = signExponent & 0x7FFF;
  Extended value;
  if (exponent == kMaxExponent) {
    // Infinity and NaN share the top exponent; only a mantissa that is zero below the integer bit
    // is infinity, as EncodeExtended writes it.
    value = (mantissa << 1) == 0 ? std::numeric_limits<Extended>::infinity()
                                 : std::numeric_limits<Extended>::quiet_NaN();
  } else if (exponent == 0) {
    value = std::ldexp(static_cast<Extended>(mantissa), -kDenormalShift);
  } else {
    // Undoes the encoding: exponent 16383 with mantissa 2^63 gives 2^63 * 2^-63 = 1.
    value = std::ldexp(static_cast<Extended>(mantissa), exponent - kBias - 63);
  }
  return negative ? -value : value;
}

void TTaggedWriter::Raw(uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<char>(value >> (8 * i)));
}

void TTaggedWriter::WriteInteger(int64_t value) {
  // Example: 100 fits int8 and takes 2 bytes with its tag; 200 does not and is written as int16, 3
  // bytes.
  if (value >= INT8_MIN && value <= INT8_MAX) {
    Raw(kTagInt8, 1);
    Raw(static_cast<uint64_t>(value), 1);
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    Raw(kTagInt16, 1);
    Raw(static_cast<uint64_t>(value), 2);
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    Raw(kTagInt32, 1);
    Raw(static_cast<uint64_t>(value), 4);
  } else {
    Raw(kTagInt64, 1);
    Raw(static_cast<uint64_t>(value), 8);
  }
}

void TTaggedWriter::WriteExtended(Extended value) {
  Raw(kTagExtended, 1);
  for (uint8_t b : EncodeExtended(value)) Raw(b, 1);
}

void TTaggedWriter::WriteString(std::string_view text) {
  if (text.size() <= 255) {
    Raw(kTagString, 1);
    Raw(text.size(), 1);
  } else {
    Raw(kTagLString, 1);
    Raw(text.size(), 4);
  }
  bytes_.append(text);
}

void TTaggedWriter::WriteBoolean(bool value) { Raw(value ? kTagTrue : kTagFalse, 1); }

void TTaggedWriter::WriteRawSingle(float value) { Raw(std::bit_cast<uint32_t>(value), 4); }

std::optional<uint64_t> TTaggedReader::Raw(int size) {
  if (failed_ || bytes_.size() - pos_ < static_cast<std::size_t>(size)) {
    Fail();
    return std::nullopt;
  }
  uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
  pos_ += static_cast<std::size_t>(size);
  return value;
}

std::optional<uint8_t> TTaggedReader::Tag() {
  auto t = Raw(1);
  if (!t) return std::nullopt;
  return static_cast<uint8_t>(*t);
}

std::optional<int64_t> TTaggedReader::IntegerBody(uint8_t tag) {
  int size;
  switch (tag) {
    case kTagInt8: size = 1; break;
    case kTagInt16: size = 2; break;
    case kTagInt32: size = 4; break;
    case kTagInt64: size = 8; break;
    default:
      Fail();
      return std::nullopt;
  }
  auto raw = Raw(size);
  if (!raw) return std::nullopt;
  // Sign-extend from the stored width.
  int shift = 64 - 8 * size;
  // The left shift moves the top stored bit into bit 63, and the arithmetic right shift then
  // copies it down; e.g. the int8 byte 0xFF gives -1.
  return static_cast<int64_t>(*raw << shift) >> shift;
}

std::optional<int32_t> TTaggedReader::ReadInteger() {
  auto tag = Tag();
  if (!tag) return std::nullopt;
  auto v = IntegerBody(*tag);
  if (!v) return std::nullopt;
  // Only the low 32 bits are kept: an int64 of 2^32 + 5 reads as 5.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*v)));
}

std::optional<Extended> TTaggedReader::ReadExtended() {
  auto tag = Tag();
  if (!tag) return std::nullopt;
  // An integer tag is accepted where an extended value is expected and is converted; any other tag
  // fails inside IntegerBody.
  if (*tag != kTagExtended) {
    auto v = IntegerBody(*tag);
    if (!v) return std::nullopt;
    return static_cast<Extended>(*v);
  }
  if (failed_ || bytes_.size() - pos_ < 10) {
    Fail();
    return std::nullopt;
  }
  std::array<uint8_t, 10> raw{};
  for (int i = 0; i < 10; ++i) raw[i] = static_cast<uint8_t>(bytes_[pos_ + i]);
  pos_ += 10;
  return DecodeExtended(raw);
}

std::optional<std::string> TTaggedReader::ReadString() {
  auto tag = Tag();
  if (!tag) return std::nullopt;
  std::optional<uint64_t> length;
  // An unknown tag fails the reader and leaves length empty, so the next check returns.
  if (*tag == kTagString)
    length = Raw(1);
  else if (*tag == kTagLString)
    length = Raw(4);
  else
    Fail();
  if (!length) return std::nullopt;
  // The length is checked against kMaxString and the remaining bytes before the copy, so a corrupt
  // length fails instead of reading past the end.
  if (*length > kMaxString || *length > bytes_.size() - pos_) {
    Fail();
    return std::nullopt;
  }
  std::string text(bytes_.substr(pos_, static_cast<std::size_t>(*length)));
  pos_ += static_cast<std::size_t>(*length);
  return text;
}

std::optional<bool> TTaggedReader::ReadBoolean() {
  auto tag = Tag();
  if (!tag) return std::nullopt;
  if (*tag == kTagTrue) return true;
  if (*tag == kTagFalse) return false;
  Fail();
  return std::nullopt;
}

std::optional<float> TTaggedReader::ReadRawSingle() {
  auto raw = Raw(4);
  if (!raw) return std::nullopt;
  return std::bit_cast<float>(static_cast<uint32_t>(*raw));
}

}  // namespace nodra::engine
