// The results file: whatever bytes it holds, decoding never fails badly, and
// what was decoded encodes to a file that decodes to the same encoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/results_file.h"
#include "fuzz_check.h"

namespace engine = nodra::engine;

namespace {

std::string DecodeAndEncode(std::string_view bytes) {
  engine::TDataBufferList buffers;
  engine::TWatchList dc, ac;
  std::vector<std::string> fingerprint;
  engine::DecodeResults(bytes, buffers, dc, ac, fingerprint, {});
  return engine::EncodeResults(buffers, dc, ac, fingerprint);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string first = DecodeAndEncode(std::string_view(reinterpret_cast<const char*>(data), size));
  NODRA_FUZZ_CHECK(DecodeAndEncode(first) == first);
  return 0;
}
