#pragma once
// Automatic element names: the highest number in use for every name prefix
// ("R" for R1, R7), so that the next placed resistor becomes R8; and the
// first free name of a drawing primitive (Wire1, Dot2).

#include <cstdint>
#include <string>
#include <vector>

namespace nodra::ntl {
class TPropertyList;
}

namespace nodra::schematic {

struct TClassMaxNumber {
  std::string Prefix;      // compared without regard to case
  int32_t MaxNumber = -1;  // -1: only the bare prefix is in use
};

class TNameManager {
 public:
  // Forgets everything, then registers every name of the graphic and then the model Main list.
  void Rebuild(const ntl::TPropertyList* graphicMain, const ntl::TPropertyList* modelMain);
  void Register(const std::string& name);
  // The next automatic name; not registered (the caller registers the name it keeps).
  std::string NewName(const std::string& prefix) const;

  std::vector<TClassMaxNumber> Counters;
};

// True when neither list has an entry of that name (case ignored).
bool IsNameFree(const ntl::TPropertyList* graphicMain, const ntl::TPropertyList* modelMain, const std::string& name);
// The class name followed by the smallest number 1, 2, ... that names no entry of the list.
std::string PrimitiveName(const ntl::TPropertyList& elements, const std::string& className);

}  // namespace nodra::schematic
