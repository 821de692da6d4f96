#pragma once
// The 64-bit change fingerprint of a compiled circuit: a recompiled netlist
// whose fingerprint equals the stored one still matches the stored results.
// Its value is kept in results files, so it stays bit-exact.

#include <cstdint>

namespace nodra::ntl {

class TPropertyList;

// Sum, wrapping in 64 bits, of the fingerprints of the entries in index order.
int64_t Fingerprint(TPropertyList& scope);

}  // namespace nodra::ntl
