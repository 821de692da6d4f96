#pragma once
// What the database tells an undo buffer: every setter of a scope that has a
// sink reports the change before it makes it; the buffer decides whether to
// record it.

#include <string>

namespace nodra::ntl {

class TPropertyList;

// What one recorded change did.
enum class TUndoKind : int {
  PropertyChange = 1,  // a property of List named Name changed from OldValue to NewValue (NTL value text)
  DeleteRename = 2,    // an element of the drawing (and its model twin) renamed from OldValue to Name by deletion
  ReplaceRename = 3,   // as DeleteRename, in List only (an element replaced by another class)
  Created = 4,         // an element named Name made in the drawing (and the model)
  ReplaceCreated = 5,  // as Created, in List only
  Renamed = 6,         // an element given the name Name instead of OldValue by the user (graphic and model)
  GroupStart = 10,     // the start of one user action
};

// One change, as reported and as kept by an undo buffer.
struct TUndoRecord {
  TUndoKind Kind = TUndoKind::PropertyChange;
  TPropertyList* List = nullptr;  // where the change happened (not owned)
  std::string Name;               // property name, or element name
  std::string OldValue;
  std::string NewValue;
};

class IUndoSink {
 public:
  virtual ~IUndoSink() = default;
  virtual void Record(const TUndoRecord& record) = 0;
};

}  // namespace nodra::ntl
