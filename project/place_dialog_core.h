#pragma once
// What the insert dialog shows and does, without a window: the library
// box, the kind (models or graphics), the sorted class list with its
// type-ahead, and for the chosen class its graphic and model class, the
// model's parameters as NTL lines with the description apart, and the
// symbol's picture. The same core serves the property editor's browse
// button in class-change mode, where it only returns a class name.
// Lists are read afresh on every Open, so classes just saved to a library
// are offered at once.

#include <memory>
#include <string>
#include <vector>

#include "project/symbol_picture.h"

namespace nodra::modelapi {
class TLibrariesSetup;
}

namespace nodra::project {

class TDesktop;

// What the chosen class gives.
struct TPlaceSelection {
  std::string GraphicClass;             // empty: no symbol known
  std::string ModelClass;               // empty: none
  std::vector<std::string> Parameters;  // the model's body as NTL lines, without its description
  std::string Description;              // the model's Description, unquoted
};

class TPlaceDialogCore {
 public:
  explicit TPlaceDialogCore(modelapi::TLibrariesSetup& setup) : setup_(setup) {}
  ~TPlaceDialogCore();
  TPlaceDialogCore(const TPlaceDialogCore&) = delete;
  TPlaceDialogCore& operator=(const TPlaceDialogCore&) = delete;

  // Insert mode over a project in graphics mode: the last kind, library and
  // selection index are kept where still valid.
  void Open(TDesktop& desktop);
  // Class-change mode: the kind fixed (graphic: symbols only, else models
  // only), the current class preselected.
  void OpenForClass(TDesktop& desktop, const std::string& current, bool graphic);
  // The dialog closed: the picture and the project are let go (the
  // project's classes hold the picture's symbol).
  void Close();

  bool ChangeMode() const { return changeMode_; }
  std::string Caption() const;

  const std::vector<std::string>& Libraries() const { return libraries_; }
  int Library() const { return library_; }
  // A model library offers models only: the kind becomes models and the
  // graphics choice is disabled.
  void SetLibrary(int index);
  bool Graphics() const { return graphics_; }
  void SetGraphics(bool graphics);
  // Whether each kind's radio button may be used.
  bool ModelsEnabled() const { return !changeMode_; }
  bool GraphicsEnabled() const { return !changeMode_ && !modelLibrary_; }

  const std::vector<std::string>& Classes() const { return classes_; }
  int Selected() const { return selected_; }
  // The text of the name box.
  const std::string& NameText() const { return name_; }
  void Select(int index);
  // Typing in the name box: the first class starting with text (case
  // ignored), else the first class.
  void TypeAhead(const std::string& text);
  // Up (-1) and Down (+1) in the name box; the name box shows the class.
  void Step(int delta);

  const TPlaceSelection& Selection() const { return selection_; }
  // The symbol's picture; null without a graphic class or when it does not load.
  TSymbolPicture* Picture() const { return picture_.get(); }
  // The colour index the project's schematic is drawn on, for the picture's background.
  int BackgroundColor() const;
  // "&Wstaw": a symbol is known (in class-change mode: a class is chosen).
  bool CanAccept() const;
  // Class-change mode's answer: the chosen class.
  std::string ChosenClass() const;
  // Insert mode's OK: the element floats under the cursor. False when nothing was placed.
  bool Place();

 private:
  void FillLibraries();
  void FillClasses();
  void Update();
  // Classes of the project's own texts (not those of a known library), Main excluded.
  std::vector<std::string> ProjectClasses(int kind) const;

  modelapi::TLibrariesSetup& setup_;
  TDesktop* desktop_ = nullptr;
  bool changeMode_ = false;
  bool graphics_ = false;        // the kind shown
  bool insertGraphics_ = false;  // the kind insert mode returns to
  bool modelLibrary_ = false;
  std::vector<std::string> libraries_;
  int library_ = 0;
  std::vector<std::string> classes_;
  int selected_ = -1;
  std::string name_;
  TPlaceSelection selection_;
  std::unique_ptr<TSymbolPicture> picture_;
};

// The model's description taken out of its NTL lines: the line holding
// `str Description = ` goes, its string (without quotes and terminator) is returned.
std::string TakeDescription(std::vector<std::string>& lines);

// Sorted ignoring case; a name equal to the one before it (case ignored) goes.
void SortClassNames(std::vector<std::string>& names);

}  // namespace nodra::project
