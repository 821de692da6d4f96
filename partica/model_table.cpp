/*
 * Maps model names to factories, each allocating a new object of its class. CreateModel walks the
 * table in order and returns a fresh object from the first entry whose name matches, ignoring the
 * case of ASCII letters. ModelTable exposes the same array for listing, and SameModelName is the
 * comparison used by the search.
 */
#include "partica/model_table.h"

#include <iterator>

#include "partica/bjt.h"
#include "partica/bjt2.h"
#include "partica/capacitor.h"
#include "partica/controlled_sources.h"
#include "partica/diode.h"
#include "partica/gates.h"
#include "partica/inductor.h"
#include "partica/jfet.h"
#include "partica/mosfet.h"
#include "partica/opamp.h"
#include "partica/resistor.h"
#include "partica/sources.h"
#include "partica/switch.h"

namespace nodra::partica {
namespace {

// Instantiated once per class in the table; each call allocates a fresh object with new.
template <class T>
TModelObject* Make() {
  return new T();
}

// One line per model name, in search order. Semiconductors, op-amps,
// switches and gates join at the places their comments mark.
const TModelEntry kModels[] = {
    {"V", Make<TVSrc>},
    {"Vsin", Make<TVSin>},
    {"Vrect", Make<TVRect>},
    {"I", Make<TISrc>},
    {"Isin", Make<TISin>},
    {"R", Make<TResistor>},
    {"L", Make<TInductor>},
    {"LL", Make<TCoupledL>},
    {"C", Make<TCapacitor>},
    {"Vi", Make<TVi>},
    {"Iv", Make<TIv>},
    {"Ii", Make<TIi>},
    {"Vv", Make<TVv>},
    {"D", Make<TDiode2>},
    {"D_lev1", Make<TDiode>},
    {"OpAmp", Make<TOpAmp>},
    {"OpAmpLim", Make<TLimitedOpAmp>},
    {"BJTn_lev1", Make<TBJTn>},
    {"BJTp_lev1", Make<TBJTp>},
    {"BJTn", Make<TBJTn2>},
    {"BJTp", Make<TBJTp2>},
    {"JFETn", Make<TJFETn>},
    {"JFETp", Make<TJFETp>},
    {"MOSn", Make<TMOSFETn>},
    {"MOSp", Make<TMOSFETp>},
    {"SWv", Make<TVSwitch>},
    {"SWi", Make<TISwitch>},
    {"NOT", Make<TNOT>},
    {"AND", Make<TAND>},
    {"NAND", Make<TNAND>},
    {"OR", Make<TOR>},
    {"NOR", Make<TNOR>},
    {"XOR", Make<TXOR>},
    {"NXOR", Make<TNXOR>},
};

// Only A-Z are folded; all other bytes, including non-ASCII ones, compare as they are.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const TModelEntry> ModelTable() { return kModels; }

bool SameModelName(const char* a, const char* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
  }
  // When the loop ends, one string has run out, and the names match only if both ended together.
  // So "D" does not match "D_lev1".
  return *a == *b;
}

TModelObject* CreateModel(const char* name) {
  // An empty or null name returns nullptr without scanning.
  if (!name || !*name) return nullptr;
  for (const TModelEntry& entry : kModels) {
    // Linear scan in table order; for example, "jfetn" finds the "JFETn" entry.
    if (SameModelName(entry.name, name)) return entry.create();
  }
  return nullptr;
}

}  // namespace nodra::partica
