#pragma once
// A schematic project loaded as the program loads one in graphics mode:
// the model Main and the graphic Main of one file, compiled with the
// engine's hooks over the standard library and the real model library, the
// drawing expanded over the model Main, and connection analysis run.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/engine_hooks.h"
#include "ntl/class_loader.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"
#include "schematic/connections.h"
#include "schematic/drawing.h"
#include "schematic/graphic_factory.h"
#include "schematic/recording_canvas.h"

namespace nodra::schematic::testing {

inline bool ModelLibraryBuilt() {
  return std::filesystem::exists(std::filesystem::path(NODRA_BIN_DIR) / "Partica.so");
}

// `include StdLibrary;` finds the library beside the built programs.
inline void RegisterStandardLibraryForTests() {
  auto& known = ntl::KnownLibraries();
  if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
}

struct TDrawnProject {
  TRecordingUserInterface ui;
  engine::TEngineCompileHooks hooks{{}, ui};
  std::unique_ptr<ntl::TPropertyList> model = std::make_unique<ntl::TPropertyList>();
  TDrawing drawing;
  TRecordingView view;
  ntl::TErrorInfo error;  // the first error of either half
  TAnalysisResult analysis = TAnalysisResult::Skipped;

  explicit TDrawnProject(const std::string& file) {
    RegisterStandardLibraryForTests();
    hooks.ProgramDir = NODRA_BIN_DIR;
    InstallGraphicHooks(hooks);
    if (!Load(*model, file, 1)) return;
    auto graphic = std::make_unique<ntl::TPropertyList>();
    if (!Load(*graphic, file, 2)) return;
    drawing.ModelMain = model.get();
    drawing.Editors.push_back(&view);
    drawing.SetElements(std::move(graphic));
    drawing.SetEditorAll(&view);
    drawing.Expand();
    TConnectionContext context;
    context.Drawing = &drawing;
    context.ModelMain = model.get();
    context.Ui = &ui;
    context.ConnectionsChanged = true;
    analysis = AnalyseConnections(context);
  }

  // "R1.#1" -> node name, for every terminal of the model Main bound to a node.
  std::map<std::string, std::string> Bindings() const { return BindingsOf(*model); }

  static std::map<std::string, std::string> BindingsOf(ntl::TPropertyList& main) {
    std::map<std::string, std::string> result;
    for (ntl::TProperty* p : main.Items()) {
      if (p->Kind != ntl::pkObject || !p->Element() || !p->Element()->Properties) continue;
      for (ntl::TProperty* t : p->Element()->Properties->Items())
        if (ntl::IsNodeAliasKind(t->Kind) && t->Target()) result[p->Name() + "." + t->Name()] = t->Target()->Name();
    }
    return result;
  }

 private:
  bool Load(ntl::TPropertyList& root, const std::string& file, int kind) {
    ntl::SetHooks(root, &hooks);
    ntl::Prescan(root, file, false);
    ntl::TStringList stack;
    if (root.Error.Code == 0) ntl::LoadClass(root, "Main", kind, stack);
    if (root.Error.Code == 0) ntl::ApplyClass(root, "Main", kind);
    error = root.Error;
    return error.Code == 0;
  }
};

}  // namespace nodra::schematic::testing
