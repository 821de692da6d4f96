#pragma once
// Shared by the class loader, circuit reader, include, writer and fingerprint
// tests: a scratch folder for NTL files and compile hooks with fake models.
//
// Built-in by name (kind 1): "M" with nodes p, q and float v = 0; "MI" with
// node p and int count = 3.
// Drawing primitive (kind 2): "Line" with floats X1, Y1, X2, Y2.
// A fake model library ("*fake.dll") makes the external models "R" (#1, #2,
// R = 1000), "V" (#1, #2, DC = 10) and "M" (p, q, v = 0).

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ntl/compile_hooks.h"
#include "ntl/compiler.h"
#include "ntl/custom_element.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"

namespace nodra::ntl::testing {

// A folder under the system temporary folder, removed with everything in it.
class TScratchDir {
 public:
  TScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("nodra_h_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What a fake model declares: nodes first, then floats.
struct TFakeModelSpec {
  std::vector<std::string> nodes;
  std::vector<std::pair<std::string, Extended>> floats;
  std::vector<std::pair<std::string, int64_t>> ints;
};

inline const std::map<std::string, TFakeModelSpec>& FakeExternalModels() {
  static const std::map<std::string, TFakeModelSpec> models = {
      {"R", {{"#1", "#2"}, {{"R", 1000}}, {}}},
      {"V", {{"#1", "#2"}, {{"DC", 10}}, {}}},
      {"M", {{"p", "q"}, {{"v", 0}}, {}}},
  };
  return models;
}

// A model element as the engine would make it: its declarations in Properties.
class TFakeModelElement : public TCustomElement {
 public:
  TFakeModelElement(std::string modelName, const TFakeModelSpec& spec, int* alive)
      : ModelName(std::move(modelName)), alive_(alive) {
    if (alive_) ++*alive_;
    for (const auto& n : spec.nodes) Properties->AddNode(n);
    for (const auto& [n, v] : spec.floats) Properties->AddFloat(n, v);
    for (const auto& [n, v] : spec.ints) Properties->AddInt(n, v);
  }
  ~TFakeModelElement() override {
    if (alive_) --*alive_;
  }
  std::string ModelName;

 private:
  int* alive_;
};

class TFakeContainer : public TCustomElement {
 public:
  explicit TFakeContainer(int kind) : Kind(kind) {}
  int Kind;
};

class TFakeLibrary : public TModelLibrary {
 public:
  explicit TFakeLibrary(std::string fileName) : fileName_(std::move(fileName)) {}
  // One module per file name, as a loader would hand out.
  const void* Module() const override {
    static std::map<std::string, int> modules;
    return &modules[std::filesystem::path(fileName_).filename().string()];
  }
  std::string FileName() const override { return fileName_; }
  bool CanCreate(const std::string& name) override {
    for (const auto& [n, spec] : FakeExternalModels())
      if (SameText(n, name)) return true;
    return false;
  }

 private:
  std::string fileName_;
};

class TFakeHooks : public ICompileHooks {
 public:
  std::unique_ptr<TCustomElement> CreateBuiltIn(const std::string& name, int kind) override {
    if (kind == 1 && SameText(name, "M"))
      return std::make_unique<TFakeModelElement>("M", FakeExternalModels().at("M"), &aliveModels);
    if (kind == 1 && SameText(name, "MI"))
      return std::make_unique<TFakeModelElement>("MI", TFakeModelSpec{{"p"}, {}, {{"count", 3}}}, &aliveModels);
    if (kind == 2 && SameText(name, "Line"))
      return std::make_unique<TFakeModelElement>(
          "Line", TFakeModelSpec{{}, {{"X1", 0}, {"Y1", 0}, {"X2", 0}, {"Y2", 0}}, {}}, &aliveModels);
    return nullptr;
  }
  std::unique_ptr<TCustomElement> CreateExternalModel(const std::string& name,
                                                      TLibraryList* libraries) override {
    if (!libraries) return nullptr;
    for (const auto& lib : *libraries) {
      auto* fake = dynamic_cast<TFakeLibrary*>(lib.get());
      if (!fake) continue;
      for (const auto& [n, spec] : FakeExternalModels())
        if (SameText(n, name)) return std::make_unique<TFakeModelElement>(n, spec, &aliveModels);
    }
    return nullptr;
  }
  std::unique_ptr<TCustomElement> CreateContainer(int kind) override {
    return std::make_unique<TFakeContainer>(kind);
  }
  std::unique_ptr<TModelLibrary> LoadModelLibrary(const std::string& path) override {
    ++libraryLoads;
    if (path.size() >= 8 && SameText(path.substr(path.size() - 8), "fake.dll"))
      return std::make_unique<TFakeLibrary>(path);
    ui.ShowMessage("cannot load " + path, TMsgKind::Error);
    return nullptr;
  }
  void SetSourcePosition(TCustomElement& element, const std::string& file, int32_t start,
                         int32_t end) override {
    positions[element.Name] = {file, start, end};
  }
  std::string ProgramFolder() override { return programFolder; }
  const TKnownLibraryList& KnownLibraryList() override { return known; }

  struct TPos {
    std::string file;
    int32_t start = 0, end = 0;
  };
  std::string programFolder;
  TKnownLibraryList known;
  TRecordingUserInterface ui;
  int libraryLoads = 0;
  int aliveModels = 0;
  std::map<std::string, TPos> positions;
};

// One compiled project: the root scope with the fake hooks.
struct TCompiled {
  TFakeHooks hooks;
  TPropertyList root;
  TErrorInfo error;

  TCompiled() { SetHooks(root, &hooks); }
  void Compile(const std::string& projectFile) { error = CompileProjectFile(projectFile, root, hooks.ui); }
};

}  // namespace nodra::ntl::testing
