#pragma once
// The File menu's commands that save the active drawn project as a library
// class ("Zapisz jako nowy model...", "Zapisz jako nową grafikę...") and
// switch the compression of its library classes.

#include <QPointer>
#include <functional>

#include "app/main/action_registry.h"

namespace nodra {
class IUserInterface;
}
namespace nodra::project {
class TDesktop;
}

namespace nodra::app {

class TMainForm;
class TdlgAddToLibrary;

class TClassLibraryCommands {
 public:
  TClassLibraryCommands(TMainForm& form, IUserInterface& ui);
  ~TClassLibraryCommands();
  TClassLibraryCommands(const TClassLibraryCommands&) = delete;
  TClassLibraryCommands& operator=(const TClassLibraryCommands&) = delete;

  // The three commands; false for any other.
  bool Run(TCmd cmd);
  // The check mark of "Kompresja def. klas (include)".
  static bool CompressionMarked(const project::TDesktop* desktop);

  // Made on first use and kept with what was typed.
  TdlgAddToLibrary& Dialog();
  // Shows the dialog; true for OK. Tests replace it.
  std::function<bool(TdlgAddToLibrary&)> RunDialog;

 private:
  void SaveAsClass(project::TDesktop& desktop, int kind);

  TMainForm& form_;
  IUserInterface& ui_;
  QPointer<TdlgAddToLibrary> dialog_;
};

}  // namespace nodra::app
