#pragma once
// One row of the solver's sparse matrix: entries in storage order, the first
// StructCount of them the Jacobian's structure, then the fill-ins of the
// current elimination. Rows never shrink; Used says how many entries count.
// A long row also keeps a hash index column -> slot, so that eliminating
// into it costs the length of the pivot row rather than its own length.

#include <cstdint>
#include <vector>

#include "ntl/extended.h"

namespace nodra::engine {

struct TSparseRow {
  // Rows longer than this get the index.
  static constexpr int32_t kIndexedLength = 32;

  int32_t Used = 0;
  int32_t StructCount = 0;
  std::vector<int32_t> Col;
  std::vector<Extended> Value;

  bool Indexed() const { return !keyCol_.empty(); }

  // Slot of column c among the used entries, or -1.
  int32_t Find(int32_t c) const {
    if (!Indexed()) {
      for (int32_t s = Used - 1; s >= 0; --s)
        if (Col[s] == c) return s;
      return -1;
    }
    for (uint32_t h = Hash(c);; h = (h + 1) & mask_) {
      if (keyCol_[h] < 0) return -1;
      if (keyCol_[h] == c) {
        // The key may name a fill-in of an earlier elimination.
        const int32_t s = keySlot_[h];
        return s < Used && Col[s] == c ? s : -1;
      }
    }
  }

  // Appends a zero entry for column c (which must not be in use) and returns its slot.
  int32_t Append(int32_t c) {
    const int32_t s = Used++;
    if (s == static_cast<int32_t>(Col.size())) {
      Col.push_back(c);
      Value.push_back(0);
    } else {
      Col[s] = c;
      Value[s] = 0;
    }
    if (Indexed()) SetKey(c, s);
    return s;
  }

  // Builds the index from the used entries (once a row has grown long).
  void BuildIndex() {
    uint32_t size = 64;
    while (size < 4 * static_cast<uint32_t>(Used)) size *= 2;
    Rehash(size);
  }

  // Drops the index (a new structure).
  void ClearIndex() {
    keyCol_.clear();
    keySlot_.clear();
    keys_ = 0;
  }

 private:
  uint32_t Hash(int32_t c) const { return (static_cast<uint32_t>(c) * 2654435761u) & mask_; }

  // Keys are the columns ever used in this row; a key's slot is updated
  // when its column is appended again.
  void SetKey(int32_t c, int32_t s) {
    for (uint32_t h = Hash(c);; h = (h + 1) & mask_) {
      if (keyCol_[h] == c) {
        keySlot_[h] = s;
        return;
      }
      if (keyCol_[h] < 0) {
        keyCol_[h] = c;
        keySlot_[h] = s;
        if (2 * static_cast<uint32_t>(++keys_) > keyCol_.size()) Rehash(2 * keyCol_.size());
        return;
      }
    }
  }

  void Rehash(uint32_t size) {
    keyCol_.assign(size, -1);
    keySlot_.assign(size, -1);
    mask_ = size - 1;
    keys_ = 0;
    for (int32_t s = 0; s < Used; ++s) SetKey(Col[s], s);
  }

  std::vector<int32_t> keyCol_;  // -1: empty
  std::vector<int32_t> keySlot_;
  uint32_t mask_ = 0;
  int32_t keys_ = 0;
};

}  // namespace nodra::engine
