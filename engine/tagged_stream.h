#pragma once
// The tagged value stream of results files: every value starts with a tag
// byte that says its type and size. Integers take the smallest tag that holds
// them; extended values are 80-bit IEEE, little-endian, whatever the host's
// long double looks like.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ntl/extended.h"

namespace nodra::engine {

enum TValueTag : uint8_t {
  kTagInt8 = 2,
  kTagInt16 = 3,
  kTagInt32 = 4,
  kTagExtended = 5,
  kTagString = 6,   // up to 255 bytes
  kTagFalse = 8,
  kTagTrue = 9,
  kTagLString = 12,  // 256 bytes or more
  kTagInt64 = 19,
};

// 80-bit IEEE extended encoding: 64-bit mantissa with explicit integer bit,
// then 15-bit biased exponent and the sign, little-endian.
std::array<uint8_t, 10> EncodeExtended(Extended value);
Extended DecodeExtended(const std::array<uint8_t, 10>& bytes);

class TTaggedWriter {
 public:
  void WriteInteger(int64_t value);  // tags 2, 3, 4, or 19 beyond 32 bits
  void WriteExtended(Extended value);
  void WriteString(std::string_view text);
  void WriteBoolean(bool value);
  void WriteRawSingle(float value);  // no tag
  const std::string& Bytes() const { return bytes_; }

 private:
  void Raw(uint64_t value, int size);
  std::string bytes_;
};

// Reads values back. The first failure (wrong tag, end of data) makes every
// later read fail too, so a caller may test once after a group of reads.
class TTaggedReader {
 public:
  // The bytes must outlive the reader.
  explicit TTaggedReader(std::string_view bytes) : bytes_(bytes) {}
  explicit TTaggedReader(std::string&&) = delete;

  // Integer tags of any size; a 64-bit value keeps its low 32 bits.
  std::optional<int32_t> ReadInteger();
  // Also accepts integer tags.
  std::optional<Extended> ReadExtended();
  std::optional<std::string> ReadString();
  std::optional<bool> ReadBoolean();
  std::optional<float> ReadRawSingle();

  bool Failed() const { return failed_; }
  std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
  // Strings longer than this are taken as corruption.
  static constexpr std::size_t kMaxString = 16u << 20;

 private:
  std::optional<uint64_t> Raw(int size);
  std::optional<int64_t> IntegerBody(uint8_t tag);
  std::optional<uint8_t> Tag();
  void Fail() { failed_ = true; }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace nodra::engine
