#pragma once
// The program-wide table of 256 colours that every colour index of the
// drawings and of the text highlighting refers to. A colour is 00BBGGRR:
// red in the low byte, then green, then blue.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nodra::results {

using TColor = uint32_t;

// The settings group that holds the table, one value "Color<i>" per entry.
inline constexpr char kColorTableGroup[] = "ColorTbl";

struct TColorTable {
  static constexpr int kSize = 256;
  static constexpr TColor kWhite = 0xFFFFFF;

  // Entries 0 to 15 the sixteen standard colours, the rest black.
  TColorTable();

  std::array<TColor, kSize> Colors;

  // The colour of an index as the drawings use it: the sign dropped, then
  // modulo the table size, so any int is a valid index.
  TColor ColorOf(int index) const;
  // Every entry c becomes FFFFFF - c; twice restores the table.
  void Invert();

  // Value name of entry index inside the group: "Color" and the index.
  static std::string ValueName(int index);
  // read(name) gives a stored value or nothing; missing values and values
  // that are no 24-bit colour keep the default.
  void Load(const std::function<std::optional<int64_t>(const std::string& name)>& read);
  void Save(const std::function<void(const std::string& name, int64_t value)>& write) const;

  bool operator==(const TColorTable&) const = default;
};

// The one table of the running program.
TColorTable& ProgramColorTable();

}  // namespace nodra::results
