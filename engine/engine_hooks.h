#pragma once
// The engine's answers to the class loader: library models become external
// elements, `obj` members of model classes become subcircuits, and `include`
// of a model library loads it with the platform loader.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modelapi/dll.h"
#include "ntl/compile_hooks.h"

namespace nodra::engine {

// A model library included by a project: the loaded module as the loader sees it.
class TEngineModelLibrary : public ntl::TModelLibrary {
 public:
  explicit TEngineModelLibrary(std::unique_ptr<modelapi::TDLL> dll) : dll_(std::move(dll)) {}
  const void* Module() const override { return dll_->Handle; }
  std::string FileName() const override { return dll_->FileName; }
  bool CanCreate(const std::string& modelName) override;
  modelapi::TDLL& Dll() { return *dll_; }

 private:
  std::unique_ptr<modelapi::TDLL> dll_;
};

class TEngineCompileHooks : public ntl::ICompileHooks {
 public:
  // activeLibraries: the program-wide model libraries searched by class name
  // (not owned; they outlive every compilation). ui shows loading failures.
  TEngineCompileHooks(std::vector<modelapi::TDLL*> activeLibraries, IUserInterface& ui)
      : active_(std::move(activeLibraries)), ui_(ui) {}

  std::unique_ptr<ntl::TCustomElement> CreateBuiltIn(const std::string& name, int kind) override;
  std::unique_ptr<ntl::TCustomElement> CreateExternalModel(const std::string& name,
                                                           ntl::TLibraryList* libraries) override;
  std::unique_ptr<ntl::TCustomElement> CreateContainer(int kind) override;
  std::unique_ptr<ntl::TModelLibrary> LoadModelLibrary(const std::string& path) override;
  void SetSourcePosition(ntl::TCustomElement& element, const std::string& fileName, int32_t start,
                         int32_t end) override;
  Extended SupplyVoltage(const ntl::TProperty& entry) override;
  std::string ProgramFolder() override {
    return ProgramDir.empty() ? ntl::ICompileHooks::ProgramFolder() : ProgramDir;
  }

  // The program folder `include` searches; empty: the folder of the executable.
  std::string ProgramDir;
  // Drawing primitives and graphic containers come from the schematic side.
  std::function<std::unique_ptr<ntl::TCustomElement>(const std::string& name)> GraphicBuiltIn;
  std::function<std::unique_ptr<ntl::TCustomElement>()> GraphicContainer;

 private:
  std::vector<modelapi::TDLL*> active_;
  IUserInterface& ui_;
};

}  // namespace nodra::engine
