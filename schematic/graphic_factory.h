#pragma once
// How the class loader gets drawables: the nine built-in graphic classes by
// name, and a plain graphic element for an `obj` member of a graphic class.

#include <memory>
#include <string>

#include "ntl/compile_hooks.h"
#include "ntl/custom_element.h"

namespace nodra::schematic {

// Line, Symbol, Wire, Pin, Dot, EmptyDot, Text, FramedText, Arc (any case);
// nullptr for any other name.
std::unique_ptr<ntl::TCustomElement> CreateGraphicBuiltIn(const std::string& name);
std::unique_ptr<ntl::TCustomElement> CreateGraphicContainer();

// Compile hooks for graphic classes alone (model classes get the defaults).
class TSchematicCompileHooks : public ntl::TDefaultCompileHooks {
 public:
  std::unique_ptr<ntl::TCustomElement> CreateBuiltIn(const std::string& name, int kind) override;
  bool IsBuiltIn(const std::string& name, int kind) override;
  std::unique_ptr<ntl::TCustomElement> CreateContainer(int kind) override;
};

// Fills the graphic members of hooks that have them (the engine's compile hooks).
template <typename Hooks>
void InstallGraphicHooks(Hooks& hooks) {
  hooks.GraphicBuiltIn = [](const std::string& name) { return CreateGraphicBuiltIn(name); };
  hooks.GraphicContainer = [] { return CreateGraphicContainer(); };
}

}  // namespace nodra::schematic
