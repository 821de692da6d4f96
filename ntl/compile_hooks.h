#pragma once
// How the class loader gets the objects it cannot make itself. The NTL
// database knows nothing of the engine, the model libraries or the drawing:
// built-in classes, external models, containers for `obj` members and model
// libraries named by `include` all come through the hooks of the root scope.

#include <cstdint>
#include <memory>
#include <string>

#include "ntl/extended.h"
#include "ntl/property_list.h"

namespace nodra::ntl {

class TCustomElement;
class TKnownLibraryList;

// A model library loaded by `include "x.dll"`, as the loader sees it.
class TModelLibrary : public TLoadedLibrary {
 public:
  // Identity of the loaded module: two libraries with the same module are
  // one. nullptr for a library without a module; those compare by file name.
  virtual const void* Module() const = 0;
  virtual std::string FileName() const = 0;
  // True when the library makes a model of that name (a test object is made and freed).
  virtual bool CanCreate(const std::string& modelName) = 0;
};

class ICompileHooks {
 public:
  virtual ~ICompileHooks() = default;

  // kind 1: a model of the active model libraries found by name; kind 2: a
  // drawing primitive. nullptr when the name is no built-in class.
  virtual std::unique_ptr<TCustomElement> CreateBuiltIn(const std::string& name, int kind) = 0;
  // True when CreateBuiltIn would make an element for the name; the value
  // pass asks it so that an NTL class of a built-in name is never applied.
  // The default makes the element and drops it again.
  virtual bool IsBuiltIn(const std::string& name, int kind);
  // Binds `external model name`: the first library of the list that makes
  // the model, wrapped in an element whose Properties hold the model's
  // declarations. nullptr when none does (libraries may be null: no list).
  virtual std::unique_ptr<TCustomElement> CreateExternalModel(const std::string& name,
                                                              TLibraryList* libraries) = 0;
  // The element of an `obj` member that is no built-in class: a subcircuit
  // for kind 1 (model scopes), a graphic element for kind 2.
  virtual std::unique_ptr<TCustomElement> CreateContainer(int kind) = 0;
  // Loads a model library for `include`. nullptr when loading failed; the
  // reason has then been shown to the user already.
  virtual std::unique_ptr<TModelLibrary> LoadModelLibrary(const std::string& path) = 0;

  // The circuit syntax tells each element where its name stands, for the
  // engine's own error reports. Nothing to keep by default.
  virtual void SetSourcePosition(TCustomElement& element, const std::string& fileName,
                                 int32_t start, int32_t end);

  // The voltage held by the engine's supply node of a pkSupplyNode entry
  // (for the change fingerprint); 0 without an engine.
  virtual Extended SupplyVoltage(const TProperty& entry);

  // Second place `include` searches a quoted file name.
  virtual std::string ProgramFolder();
  // Library names `include` can use and the writer compresses to.
  virtual const TKnownLibraryList& KnownLibraryList();
};

// Containers are plain elements; there are no built-in classes or external
// models, and an included model library is registered without being loaded.
class TDefaultCompileHooks : public ICompileHooks {
 public:
  std::unique_ptr<TCustomElement> CreateBuiltIn(const std::string& name, int kind) override;
  std::unique_ptr<TCustomElement> CreateExternalModel(const std::string& name,
                                                      TLibraryList* libraries) override;
  std::unique_ptr<TCustomElement> CreateContainer(int kind) override;
  std::unique_ptr<TModelLibrary> LoadModelLibrary(const std::string& path) override;
};

// The hooks of the scope's root, or the default ones when it has none.
ICompileHooks& HooksOf(TPropertyList& scope);
// Sets the hooks a root scope hands to everything compiled into it (not owned).
void SetHooks(TPropertyList& root, ICompileHooks* hooks);

}  // namespace nodra::ntl
