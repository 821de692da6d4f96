#pragma once
// What the owning project does for its drawing: watched result names for
// probe labels, values of the last results, renaming an element in both
// trees, asking the user for one value, and learning that connections or
// the document changed. Every operation has a harmless default so a drawing
// works without a project.

#include <optional>
#include <string>

#include "ntl/extended.h"

namespace nodra::schematic {

class IDrawingHost {
 public:
  virtual ~IDrawingHost() = default;

  // Watched variables ("R1.A:V"); RefreshResults redraws the result windows.
  virtual void AddWatch(const std::string& name) { (void)name; }
  virtual void RemoveWatch(const std::string& name) { (void)name; }
  virtual void RefreshResults() {}
  // A variable of the first result set of the last run; nullopt without results.
  virtual std::optional<Extended> ResultValue(const std::string& variable) {
    (void)variable;
    return std::nullopt;
  }
  // The one-line property changer: false when the user cancels.
  virtual bool AskValue(const std::string& caption, std::string& value, bool selectAll) {
    (void)caption, (void)value, (void)selectAll;
    return false;
  }
  // Renames an element in the drawing and the model Main together.
  virtual void RenameElement(const std::string& fullName, const std::string& newName) {
    (void)fullName, (void)newName;
  }
  // A model value changed from the drawing: the property editor and the
  // modified flags follow; connectionsToo when supply values changed.
  virtual void ModelValueChanged(bool connectionsToo) { (void)connectionsToo; }
  // Connections and the document changed (the drawing's MarkChanged).
  virtual void MarkChanged() {}
  // The selection changed in a way the property editor shows.
  virtual void RefreshPropertyEditor() {}
  // An element was deleted: junctions and node names around it may change.
  virtual void UpdateConnectivity(const std::string& deletedName) { (void)deletedName; }
};

}  // namespace nodra::schematic
