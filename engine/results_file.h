#pragma once
// The results file (".sdt" beside the project): the result buffers, the DC
// and AC watch lists and the circuit's fingerprint strings, so that plots
// survive a restart. Point values are kept in single precision, X in extended.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/watch.h"

namespace nodra::engine {

using TStatusCallback = std::function<void(const std::string& text)>;

std::string EncodeResults(const TDataBufferList& buffers, const TWatchList& dcWatches,
                          const TWatchList& acWatches, const std::vector<std::string>& fingerprint);

// Appends the buffers and fingerprint strings read and replaces the watch
// lists. Stops quietly at the first damaged or missing value, keeping every
// buffer and watch read in full before it. `status` (may be empty) gets the
// "OK" text after each buffer and the node-list text after the watch lists.
void DecodeResults(std::string_view bytes, TDataBufferList& buffers, TWatchList& dcWatches,
                   TWatchList& acWatches, std::vector<std::string>& fingerprint,
                   const TStatusCallback& status);

// Writes through a temporary file and a rename; false when that failed.
bool SaveResults(const std::string& fileName, const TDataBufferList& buffers, const TWatchList& dcWatches,
                 const TWatchList& acWatches, const std::vector<std::string>& fingerprint);

// False only when the file could not be read at all.
bool LoadResults(const std::string& fileName, TDataBufferList& buffers, TWatchList& dcWatches,
                 TWatchList& acWatches, std::vector<std::string>& fingerprint, const TStatusCallback& status);

}  // namespace nodra::engine
