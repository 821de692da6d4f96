#pragma once
// The command line's answers to the class loader: models of the real model
// libraries (loaded with TDLL), wrapped in elements that record what each
// model declares; `obj` members and subcircuits become plain elements.

#include <memory>
#include <string>
#include <vector>

#include "modelapi/dll.h"
#include "ntl/compile_hooks.h"

namespace nodra::ntl {
class TKnownLibraryList;
}

namespace nodra::cli {

// A model library included by a project.
class TCliModelLibrary : public ntl::TModelLibrary {
 public:
  explicit TCliModelLibrary(std::unique_ptr<modelapi::TDLL> dll) : dll_(std::move(dll)) {}
  const void* Module() const override { return dll_->Handle; }
  std::string FileName() const override { return dll_->FileName; }
  bool CanCreate(const std::string& modelName) override;
  modelapi::TDLL& Dll() { return *dll_; }

 private:
  std::unique_ptr<modelapi::TDLL> dll_;
};

class TCliCompileHooks : public ntl::ICompileHooks {
 public:
  TCliCompileHooks(IUserInterface& ui, std::string programFolder)
      : ui_(ui), programFolder_(std::move(programFolder)) {}

  // Loads the model libraries of the known list: their listed model names
  // are classes every project can use.
  void LoadActiveLibraries(const ntl::TKnownLibraryList& known);

  std::unique_ptr<ntl::TCustomElement> CreateBuiltIn(const std::string& name, int kind) override;
  bool IsBuiltIn(const std::string& name, int kind) override;
  std::unique_ptr<ntl::TCustomElement> CreateExternalModel(const std::string& name,
                                                           ntl::TLibraryList* libraries) override;
  std::unique_ptr<ntl::TCustomElement> CreateContainer(int kind) override;
  std::unique_ptr<ntl::TModelLibrary> LoadModelLibrary(const std::string& path) override;
  std::string ProgramFolder() override { return programFolder_; }

 private:
  // The library of the active list whose listed names hold name, or null.
  modelapi::TDLL* ListedBy(const std::string& name);

  IUserInterface& ui_;
  std::string programFolder_;
  // Loaded for the whole run; every model they made is gone before they are.
  std::vector<std::unique_ptr<modelapi::TDLL>> active_;
};

}  // namespace nodra::cli
