#pragma once
// The error record shared by the database, formulas and the engine. Every
// scope and every formula owns one; the first error travels outwards whole.

#include <cstdint>
#include <string>

namespace nodra::ntl {

struct TErrorInfo {
  std::string FileName;  // file in which the error lies
  std::string Token;     // text the message quotes (its %s)
  int32_t Start = 0;     // first offending offset; -1 when the error has no position of its own
  int32_t End = 0;       // offset just after the range
  int32_t Code = 0;      // 0 no error, -1 already shown to the user, else a message-table code

  void Clear() { *this = TErrorInfo(); }
  bool Failed() const { return Code != 0; }
};

}  // namespace nodra::ntl
