#pragma once
// Numbers of the message-table texts used by the class loader, the writer and
// the project compilation (resources/messages.inc holds the texts).

namespace nodra::ntl {

inline constexpr int kMsgCheckSuccess = 65480;        // the project compiled and is ready
inline constexpr int kMsgStdLibraryMissing = 65481;   // StdLibrary.ntl not found at start-up
inline constexpr int kMsgWriterLibraryError = 65482;  // a library has errors: saved without include
inline constexpr int kMsgCaptionInformation = 65483;
inline constexpr int kMsgCannotReadFile = 65488;      // %s: the file
inline constexpr int kMsgCannotWriteFile = 65490;     // %s: the file

}  // namespace nodra::ntl
