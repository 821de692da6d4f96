#include "results/color_table.h"

namespace nodra::results {
namespace {

// The standard sixteen as 00BBGGRR: black, navy, green, teal, maroon,
// purple, olive, silver, grey, blue, lime, aqua, red, fuchsia, yellow, white.
constexpr TColor kStandard[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                  0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                  0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

}  // namespace

TColorTable::TColorTable() {
  Colors.fill(0);
  for (int i = 0; i < 16; ++i) Colors[i] = kStandard[i];
}

TColor TColorTable::ColorOf(int index) const {
  // Unsigned arithmetic: the smallest int has no positive counterpart.
  const uint32_t magnitude = index < 0 ? 0u - static_cast<uint32_t>(index) : static_cast<uint32_t>(index);
  return Colors[magnitude % kSize];
}

void TColorTable::Invert() {
  for (TColor& c : Colors) c = kWhite - (c & kWhite);
}

std::string TColorTable::ValueName(int index) { return "Color" + std::to_string(index); }

void TColorTable::Load(const std::function<std::optional<int64_t>(const std::string& name)>& read) {
  for (int i = 0; i < kSize; ++i) {
    std::optional<int64_t> value = read(ValueName(i));
    if (value && *value >= 0 && *value <= kWhite) Colors[i] = static_cast<TColor>(*value);
  }
}

void TColorTable::Save(const std::function<void(const std::string& name, int64_t value)>& write) const {
  for (int i = 0; i < kSize; ++i) write(ValueName(i), Colors[i]);
}

TColorTable& ProgramColorTable() {
  static TColorTable table;
  return table;
}

}  // namespace nodra::results
