#pragma once
// The object an `obj` entry holds: base of the engine's elements and of the
// drawing's elements, so one database describes a netlist and a drawing.

#include <cstdint>
#include <memory>
#include <string>

namespace nodra::schematic {
class TGraphElement;
}

namespace nodra::ntl {

class TPropertyList;

class TCustomElement {
 public:
  TCustomElement();  // with an empty Properties scope
  // Destroys Properties: entries without their values when SharedProperties is set.
  virtual ~TCustomElement();
  TCustomElement(const TCustomElement&) = delete;
  TCustomElement& operator=(const TCustomElement&) = delete;

  // The first virtual operation, empty here; derived classes add theirs after it.
  virtual void Hook() {}
  // Node objects answer true when object is one of their voltage cells (NameOf's ":V").
  virtual bool IsVoltageObject(const void* object) const { (void)object; return false; }
  // The drawable this element is, or nullptr: the drawing walks its lists many
  // times per mouse move, and a virtual call is far cheaper there than a cast.
  virtual schematic::TGraphElement* AsGraphic() { return nullptr; }

  // Sets Marked here and on the element of every pkObject entry inside, recursively.
  void SetMarked(uint8_t value);

  void* Model = nullptr;  // model-library object behind the element; derived classes own and free it
  std::unique_ptr<TPropertyList> Properties;  // the element's own scope (owned)
  bool SharedProperties = false;  // values of Properties were handed to another element
  uint8_t Marked = 0;
  std::string Name;
};

}  // namespace nodra::ntl
