/*
 * Supplies the default hook behaviour and chooses which hooks a scope uses. HooksOf asks the scope
 * for its root and returns that root's Hooks, or else one shared TDefaultCompileHooks. The
 * defaults make no built-in or external-model elements and return a plain TCustomElement for every
 * container kind. They answer include with a placeholder library that has no module and can create
 * no model.
 */
#include "ntl/compile_hooks.h"

#include "ntl/custom_element.h"
#include "ntl/library_list.h"

namespace nodra::ntl {

// The element made here is freed as soon as the temporary goes out of scope; only whether one was
// made counts.
bool ICompileHooks::IsBuiltIn(const std::string& name, int kind) {
  return CreateBuiltIn(name, kind) != nullptr;
}

void ICompileHooks::SetSourcePosition(TCustomElement&, const std::string&, int32_t, int32_t) {}

Extended ICompileHooks::SupplyVoltage(const TProperty&) { return 0; }

std::string ICompileHooks::ProgramFolder() { return ntl::ProgramFolder(); }

const TKnownLibraryList& ICompileHooks::KnownLibraryList() { return KnownLibraries(); }

std::unique_ptr<TCustomElement> TDefaultCompileHooks::CreateBuiltIn(const std::string&, int) {
  return nullptr;
}

std::unique_ptr<TCustomElement> TDefaultCompileHooks::CreateExternalModel(const std::string&,
                                                                          TLibraryList*) {
  return nullptr;
}

std::unique_ptr<TCustomElement> TDefaultCompileHooks::CreateContainer(int) {
  return std::make_unique<TCustomElement>();
}

namespace {

// Stands for a model library when there is no engine to load it: it is
// registered like one and makes no models.
class TPlaceholderLibrary : public TModelLibrary {
 public:
  explicit TPlaceholderLibrary(std::string fileName) : fileName_(std::move(fileName)) {}
  const void* Module() const override { return nullptr; }
  std::string FileName() const override { return fileName_; }
  bool CanCreate(const std::string&) override { return false; }

 private:
  std::string fileName_;
};

}  // namespace

// This never returns nullptr, so under the default hooks no include fails at the loading step.
std::unique_ptr<TModelLibrary> TDefaultCompileHooks::LoadModelLibrary(const std::string& path) {
  return std::make_unique<TPlaceholderLibrary>(path);
}

ICompileHooks& HooksOf(TPropertyList& scope) {
  // Stateless, so one shared instance is no global state.
  static TDefaultCompileHooks defaults;
  ICompileHooks* hooks = scope.Root()->Hooks;
  return hooks ? *hooks : defaults;
}

void SetHooks(TPropertyList& root, ICompileHooks* hooks) { root.Hooks = hooks; }

}  // namespace nodra::ntl
