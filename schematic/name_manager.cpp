/*
 * Keeps, for every name prefix, the highest trailing number seen, in a vector searched linearly
 * with case-insensitive comparison. Rebuild clears the vector and registers every entry name of
 * both Main lists. NewName reads the vector without changing it, so a name it hands out counts
 * only once it has been registered.
 */
#include "schematic/name_manager.h"

#include <limits>

#include "ntl/property_list.h"
#include "ntl/same_text.h"

namespace nodra::schematic {

namespace {

// A name as prefix and trailing number; -1 when there is no number or it does not fit.
void SplitName(const std::string& name, std::string& prefix, int32_t& number) {
  // Example: "R12" gives prefix R and number 12, "R" gives number -1, "R007" gives 7 and "42"
  // gives an empty prefix. A number that grows beyond the int32 maximum leaves the number at -1
  // but keeps the prefix.
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  prefix = name.substr(0, start);
  number = -1;
  if (start == name.size()) return;
  int64_t value = 0;
  for (size_t i = start; i < name.size(); ++i) {
    value = value * 10 + (name[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) return;
  }
  number = static_cast<int32_t>(value);
}

}  // namespace

void TNameManager::Rebuild(const ntl::TPropertyList* graphicMain, const ntl::TPropertyList* modelMain) {
  Counters.clear();
  for (const ntl::TPropertyList* list : {graphicMain, modelMain})
    if (list)
      for (const ntl::TProperty* entry : list->Items()) Register(entry->Name());
}

// A new prefix is stored with its number, which may be -1; later names can only raise the maximum.
void TNameManager::Register(const std::string& name) {
  std::string prefix;
  int32_t number;
  SplitName(name, prefix, number);
  for (TClassMaxNumber& counter : Counters)
    if (ntl::SameText(counter.Prefix, prefix)) {
      if (number > counter.MaxNumber) counter.MaxNumber = number;
      return;
    }
  Counters.push_back({prefix, number});
}

// Example: with R registered up to 7 the result is R8, and an unknown prefix always starts at 1.
std::string TNameManager::NewName(const std::string& prefix) const {
  for (const TClassMaxNumber& counter : Counters)
    if (ntl::SameText(counter.Prefix, prefix)) {
      // The largest number cannot grow further; the bare prefix is handed out then.
      if (counter.MaxNumber == std::numeric_limits<int32_t>::max()) return prefix;
      return prefix + std::to_string(counter.MaxNumber + 1);
    }
  return prefix + "1";
}

// A null list counts as free.
bool IsNameFree(const ntl::TPropertyList* graphicMain, const ntl::TPropertyList* modelMain, const std::string& name) {
  for (const ntl::TPropertyList* list : {graphicMain, modelMain})
    if (list && list->IndexOfName(name) >= 0) return false;
  return true;
}

// Example: with Wire1 and Wire2 already taken the result is Wire3.
std::string PrimitiveName(const ntl::TPropertyList& elements, const std::string& className) {
  for (int64_t n = 1;; ++n) {
    std::string name = className + std::to_string(n);
    if (elements.IndexOfName(name) < 0) return name;
  }
}

}  // namespace nodra::schematic
