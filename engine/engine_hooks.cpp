/*
 * Builds elements for the class loader. Built-in models (kind 1) are searched by case-insensitive
 * name in the program-wide libraries, and drawing elements (kind 2) come from the schematic
 * callbacks. External models are tried in each engine-loaded library of a project, in list order,
 * and the first that creates the model wins. Source positions and supply voltages are read only
 * from engine elements and nodes, and other ones get the base behaviour.
 */
#include "engine/engine_hooks.h"

#include "engine/element.h"

namespace nodra::engine {
namespace {

// Only ASCII letters are folded; the names match only if b ends exactly where a does, so "res"
// against "RESx" fails at b[3].
bool SameNameIgnoringCase(const std::string& a, const char* b) {
  if (!b) return false;
  size_t n = a.size();
  for (size_t i = 0; i < n; ++i) {
    if (b[i] == 0) return false;
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[n] == 0;
}

}  // namespace

// The probe element is made only to learn whether the library can create the model, and is deleted
// at once.
bool TEngineModelLibrary::CanCreate(const std::string& modelName) {
  if (!dll_->Handle || !dll_->CreateElement) return false;
  TModelObject* probe = dll_->CreateElement(modelName.c_str());
  delete probe;
  return probe != nullptr;
}

std::unique_ptr<ntl::TCustomElement> TEngineCompileHooks::CreateBuiltIn(const std::string& name, int kind) {
  if (kind == 2) return GraphicBuiltIn ? GraphicBuiltIn(name) : nullptr;
  // Any kind other than 1 or 2 gets no element.
  if (kind != 1) return nullptr;
  for (modelapi::TDLL* dll : active_) {
    if (!dll || !dll->Handle) continue;
    int32_t count = dll->GetModelCount();
    for (int32_t i = 0; i < count; ++i) {
      if (!SameNameIgnoringCase(name, dll->GetModelName(i))) continue;
      // The first listed name decides this library, whether or not it makes the model.
      if (TModelObject* model = dll->CreateElement(name.c_str())) return BindModel(model, "");
      break;
    }
  }
  return nullptr;
}

std::unique_ptr<ntl::TCustomElement> TEngineCompileHooks::CreateExternalModel(const std::string& name,
                                                                             ntl::TLibraryList* libraries) {
  if (!libraries) return nullptr;
  for (auto& entry : *libraries) {
    // Entries not loaded through LoadModelLibrary are skipped.
    auto* library = dynamic_cast<TEngineModelLibrary*>(entry.get());
    if (!library || !library->Dll().Handle) continue;
    if (TModelObject* model = library->Dll().CreateElement(name.c_str())) return BindModel(model, "");
  }
  return nullptr;
}

std::unique_ptr<ntl::TCustomElement> TEngineCompileHooks::CreateContainer(int kind) {
  // Without a GraphicContainer callback, a graphic container is a plain custom element.
  if (kind == 2) return GraphicContainer ? GraphicContainer() : std::make_unique<ntl::TCustomElement>();
  return std::make_unique<TSub>();
}

std::unique_ptr<ntl::TModelLibrary> TEngineCompileHooks::LoadModelLibrary(const std::string& path) {
  auto dll = std::make_unique<modelapi::TDLL>(path, ui_);
  // A module that fails to load gives no library.
  if (!dll->Handle) return nullptr;
  return std::make_unique<TEngineModelLibrary>(std::move(dll));
}

void TEngineCompileHooks::SetSourcePosition(ntl::TCustomElement& element, const std::string& fileName,
                                            int32_t start, int32_t end) {
  if (auto* e = dynamic_cast<TElement*>(&element)) {
    e->SourceFile = fileName;
    e->SourceStart = start;
    e->SourceEnd = end;
  }
}

Extended TEngineCompileHooks::SupplyVoltage(const ntl::TProperty& entry) {
  // After the build a supply entry holds its node, whose preset is the fixed voltage.
  if (auto* node = dynamic_cast<const TNode*>(entry.Element())) return node->Preset;
  return ntl::ICompileHooks::SupplyVoltage(entry);
}

}  // namespace nodra::engine
