#pragma once
// Shared by the schematic tests: graphic classes compiled from NTL text into
// a drawing, and a recording editor view.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/property_list.h"
#include "schematic/drawing.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::schematic::testing {

// The graphic class Main of an NTL text, loaded with its values applied.
struct TCompiledGraphic {
  TSchematicCompileHooks hooks;
  std::unique_ptr<ntl::TPropertyList> root = std::make_unique<ntl::TPropertyList>();
  ntl::TErrorInfo error;

  // hooksToUse: other compile hooks (not owned); the schematic ones by default.
  explicit TCompiledGraphic(const std::string& text, const std::string& className = "Main",
                            ntl::ICompileHooks* hooksToUse = nullptr) {
    static std::atomic<int> counter{0};
    auto file = std::filesystem::temp_directory_path() /
                ("nodra_k_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".ntl");
    std::ofstream(file, std::ios::binary) << text;
    ntl::SetHooks(*root, hooksToUse ? hooksToUse : &hooks);
    ntl::Prescan(*root, file.string(), true);
    if (root->Error.Code == 0) {
      ntl::TStringList stack;
      ntl::LoadClass(*root, className, 2, stack);
      if (root->Error.Code == 0) ntl::ApplyClass(*root, className, 2);
    }
    error = root->Error;
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
};

// A project as the drawing sees it: watches, result values and the answers
// of the property changer are kept in plain lists.
struct TTestHost : IDrawingHost {
  std::vector<std::string> Calls;
  std::map<std::string, Extended> Results;
  std::vector<std::string> Answers;  // what the user types into the changer; empty: cancel
  std::string LastCaption, LastValue;

  void AddWatch(const std::string& name) override { Calls.push_back("add " + name); }
  void RemoveWatch(const std::string& name) override { Calls.push_back("remove " + name); }
  void RefreshResults() override { Calls.push_back("refresh"); }
  std::optional<Extended> ResultValue(const std::string& variable) override {
    auto it = Results.find(variable);
    if (it == Results.end()) return std::nullopt;
    return it->second;
  }
  bool AskValue(const std::string& caption, std::string& value, bool selectAll) override {
    LastCaption = caption;
    LastValue = value;
    Calls.push_back(std::string("ask ") + caption + (selectAll ? " all" : ""));
    if (Answers.empty()) return false;
    value = Answers.front();
    Answers.erase(Answers.begin());
    return true;
  }
  void RenameElement(const std::string& fullName, const std::string& newName) override {
    Calls.push_back("rename " + fullName + " " + newName);
  }
  void ModelValueChanged(bool connectionsToo) override {
    Calls.push_back(connectionsToo ? "model changed, connections too" : "model changed");
  }
  void MarkChanged() override { Calls.push_back("changed"); }
  void RefreshPropertyEditor() override { Calls.push_back("property editor"); }
  void UpdateConnectivity(const std::string& deletedName) override { Calls.push_back("connectivity " + deletedName); }
};

// A drawing over a compiled text, expanded, with one recording editor.
struct TTestDrawing {
  TCompiledGraphic compiled;
  TDrawing drawing;
  TRecordingView view;
  TTestHost host;

  explicit TTestDrawing(const std::string& text) : compiled(text) {
    drawing.Desktop = &host;
    drawing.Editors.push_back(&view);
    drawing.SetElements(std::move(compiled.root));
    drawing.SetEditorAll(&view);
    drawing.Expand();
  }
  template <typename T = TGraphElement>
  T* Get(const std::string& name) {
    return dynamic_cast<T*>(drawing.FindElement(name));
  }
};

}  // namespace nodra::schematic::testing
