#pragma once
// What the database tells an undo buffer: every setter of a scope that has a
// sink reports the change before it makes it; the buffer decides whether to
// record it.

#include <string>

namespace nodra::ntl {

class TPropertyList;

// Change type reported by the property setters: a property of `list` named
// `name` changes from oldValue to newValue (both as NTL value text).
inline constexpr int kUndoPropertyChange = 1;

class IUndoSink {
 public:
  virtual ~IUndoSink() = default;
  virtual void Record(int changeType, TPropertyList* list, const std::string& newValue,
                      const std::string& oldValue, const std::string& name) = 0;
};

}  // namespace nodra::ntl
