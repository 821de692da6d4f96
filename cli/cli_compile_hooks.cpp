/*
 * Supplies the class loader with elements built from model libraries. LoadActiveLibraries loads
 * the enabled library files of the known list into active_, and a built-in name resolves to the
 * first of them that lists it. Models of libraries a project includes are looked up through the
 * project's library list instead. Each created model object is wrapped in a TDeclaredModel, which
 * takes its declarations as properties, while containers are bare elements.
 */
#include "cli/cli_compile_hooks.h"

#include "cli/declared_model.h"
#include "ntl/custom_element.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/same_text.h"

namespace nodra::cli {

bool TCliModelLibrary::CanCreate(const std::string& modelName) {
  if (!dll_->Handle) return false;
  // The probe exists only to see whether creation succeeds; the unique_ptr deletes it on return.
  std::unique_ptr<TModelObject> probe(dll_->CreateElement(modelName.c_str()));
  return probe != nullptr;
}

void TCliCompileHooks::LoadActiveLibraries(const ntl::TKnownLibraryList& known) {
  for (const auto& entry : known.Entries) {
    // Disabled entries and files that are not model libraries are skipped, so active_ holds only
    // enabled model library files.
    if (ntl::TKnownLibraryList::IsDisabled(entry)) continue;
    std::string file = ntl::TKnownLibraryList::FileOf(entry);
    if (!ntl::IsModelLibraryFile(file)) continue;
    modelapi::AppendLibrary(active_, std::make_unique<modelapi::TDLL>(file, ui_));
  }
}

modelapi::TDLL* TCliCompileHooks::ListedBy(const std::string& name) {
  for (const auto& dll : active_) {
    int32_t count = dll->GetModelCount();
    for (int32_t i = 0; i < count; ++i) {
      const char* listed = dll->GetModelName(i);
      // Names compare with SameText, so the case of the listing does not matter; a null listed
      // name is passed over.
      if (listed && ntl::SameText(listed, name)) return dll.get();
    }
  }
  return nullptr;
}

std::unique_ptr<ntl::TCustomElement> TCliCompileHooks::CreateBuiltIn(const std::string& name, int kind) {
  if (kind != 1) return nullptr;  // drawing primitives live with the schematic
  // The first library listing the name decides, whether or not it makes the model.
  modelapi::TDLL* dll = ListedBy(name);
  if (!dll) return nullptr;
  TModelObject* model = dll->CreateElement(name.c_str());
  return model ? std::make_unique<TDeclaredModel>(model) : nullptr;
}

bool TCliCompileHooks::IsBuiltIn(const std::string& name, int kind) {
  if (kind != 1) return false;
  modelapi::TDLL* dll = ListedBy(name);
  if (!dll) return false;
  // The same creation as CreateBuiltIn, with the object discarded, so the answer matches whether
  // CreateBuiltIn would return an element.
  std::unique_ptr<TModelObject> probe(dll->CreateElement(name.c_str()));
  return probe != nullptr;
}

std::unique_ptr<ntl::TCustomElement> TCliCompileHooks::CreateExternalModel(const std::string& name,
                                                                          ntl::TLibraryList* libraries) {
  if (!libraries) return nullptr;
  for (const auto& held : *libraries) {
    // Only libraries made by LoadModelLibrary are TCliModelLibrary; other entries and unloaded
    // ones are skipped, and the first library that creates the model wins.
    auto* library = dynamic_cast<TCliModelLibrary*>(held.get());
    if (!library || !library->Dll().Handle) continue;
    if (TModelObject* model = library->Dll().CreateElement(name.c_str()))
      return std::make_unique<TDeclaredModel>(model);
  }
  return nullptr;
}

std::unique_ptr<ntl::TCustomElement> TCliCompileHooks::CreateContainer(int) {
  return std::make_unique<ntl::TCustomElement>();
}

std::unique_ptr<ntl::TModelLibrary> TCliCompileHooks::LoadModelLibrary(const std::string& path) {
  auto dll = std::make_unique<modelapi::TDLL>(path, ui_);
  if (!dll->Handle) return nullptr;
  return std::make_unique<TCliModelLibrary>(std::move(dll));
}

}  // namespace nodra::cli
