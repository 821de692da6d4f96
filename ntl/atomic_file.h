#pragma once
// Writing user files so that a crash or a full disk never leaves half a file:
// the bytes go to a temporary file beside the target, which is then renamed.

#include <span>
#include <string>
#include <string_view>

namespace nodra::ntl {

// Throws std::runtime_error naming the file when any step fails; the target
// is then unchanged and no temporary file is left behind.
void WriteFileAtomically(const std::string& fileName, std::string_view bytes);
// The same for a text in pieces (a large table need not be joined first).
void WriteFileAtomically(const std::string& fileName, std::span<const std::string_view> pieces);

}  // namespace nodra::ntl
