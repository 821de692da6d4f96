/*
 * Drives the insert dialog's state without a window. Open or OpenForClass binds a desktop, fills
 * the library list and then the class list, and selects an entry. Every selection change ends in
 * Update, which loads the symbol picture and instantiates the model class in a scratch object to
 * fill the shown selection. Changing the library or the kind refills the class list and keeps the
 * selection index while it is in range. Place copies the selection, closes the core and only then
 * asks the desktop to place the classes.
 */
#include "project/place_dialog_core.h"

#include <algorithm>
#include <cctype>

#include "modelapi/library_setup.h"
#include "ntl/include.h"
#include "ntl/library_list.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/writer.h"
#include "project/desktop.h"
#include "project/instantiate.h"
#include "project/place_dialog_messages.h"

namespace nodra::project {

namespace {

// The marker searched for in the model's written lines; the value follows it up to the last ';'.
constexpr std::string_view kDescription = "str Description = ";

// Strips one pair of quotes only when both ends carry one: "\"Res\"" gives "Res", while a lone
// quote or inner quotes stay.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// Byte-wise order after tolower on unsigned char, so a proper prefix sorts first: "ab" before
// "ABC".
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// A name shorter than the prefix never matches; otherwise only its first prefix.size() characters
// are compared.
bool StartsIgnoringCase(const std::string& name, const std::string& prefix) {
  return name.size() >= prefix.size() && ntl::SameText(name.substr(0, prefix.size()), prefix);
}

// Nothing the preview instantiates may reach the project's undo buffer.
class TRecordingPaused {
 public:
  // The previous Enabled value is saved and restored by the destructor, so a buffer that was
  // already disabled stays disabled. Copying is deleted so the restore happens exactly once.
  explicit TRecordingPaused(schematic::TUndoBuffer& buffer) : buffer_(buffer), enabled_(buffer.Enabled) {
    buffer_.Enabled = false;
  }
  ~TRecordingPaused() { buffer_.Enabled = enabled_; }
  TRecordingPaused(const TRecordingPaused&) = delete;
  TRecordingPaused& operator=(const TRecordingPaused&) = delete;

 private:
  schematic::TUndoBuffer& buffer_;
  bool enabled_;
};

}  // namespace

// Only the first line holding the marker is used. For `str Description = "Low-pass";` the tail
// `"Low-pass";` is cut at the last ';' and unquoted to `Low-pass`. The line is erased, and the
// loop returns at once without touching the iterator again. Without such a line the result is ""
// and lines stay unchanged.
std::string TakeDescription(std::vector<std::string>& lines) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    const size_t at = it->find(kDescription);
    if (at == std::string::npos) continue;
    std::string value = it->substr(at + kDescription.size());
    if (size_t semi = value.rfind(';'); semi != std::string::npos) value.erase(semi);
    lines.erase(it);
    return Unquoted(value);
  }
  return "";
}

// stable_sort keeps names that differ only in case in their incoming order, and unique keeps the
// first of each adjacent run. So ["b","A","a"] becomes ["A","a","b"] and then ["A","b"].
// FillClasses puts project classes before library ones, so the project's spelling survives.
void SortClassNames(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return ntl::SameText(a, b); }),
              names.end());
}

TPlaceDialogCore::~TPlaceDialogCore() = default;

// In insert mode the kind returns to insertGraphics_. The library index and selected_ are carried
// over from the last opening, and FillLibraries can still force models for a model library.
void TPlaceDialogCore::Open(TDesktop& desktop) {
  desktop_ = &desktop;
  changeMode_ = false;
  graphics_ = insertGraphics_;
  FillLibraries();
  // Keeps the selection index where it still points into the new list.
  FillClasses();
}

// changeMode_ is set before FillLibraries, so the fixed kind is not overridden by a model library.
// If current is still not found after widening to library 0, the index FillClasses left stays
// selected.
void TPlaceDialogCore::OpenForClass(TDesktop& desktop, const std::string& current, bool graphic) {
  desktop_ = &desktop;
  changeMode_ = true;
  graphics_ = graphic;
  FillLibraries();
  FillClasses();
  auto it = std::find_if(classes_.begin(), classes_.end(),
                         [&](const std::string& c) { return ntl::SameText(c, current); });
  if (it == classes_.end() && library_ != 0) {
    // The current class lies in another library: all of them are shown.
    library_ = 0;
    // Index 0 names no file, so it can never be a model library.
    modelLibrary_ = false;
    FillClasses();
    it = std::find_if(classes_.begin(), classes_.end(), [&](const std::string& c) { return ntl::SameText(c, current); });
  }
  if (it != classes_.end()) Select(static_cast<int>(it - classes_.begin()));
}

// Library, kinds and selected_ survive for the next Open. Clearing desktop_ makes a later
// FillClasses produce an empty list.
void TPlaceDialogCore::Close() {
  picture_.reset();
  selection_ = {};
  changeMode_ = false;
  desktop_ = nullptr;
}

std::string TPlaceDialogCore::Caption() const { return Msg(changeMode_ ? kMsgChangeObjectClass : kMsgInsertObject); }

// The list is re-read on every opening, and an index out of range falls back to 0, the entry
// meaning all classes. In insert mode a model library forces graphics_ off but leaves
// insertGraphics_, so a later opening with another library returns to symbols.
void TPlaceDialogCore::FillLibraries() {
  libraries_ = setup_.InsertDialogLibraries();
  if (library_ < 0 || library_ >= static_cast<int>(libraries_.size())) library_ = 0;
  const std::optional<std::string> file = library_ > 0 ? setup_.LibraryList.FileOfName(libraries_[library_])
                                                       : std::nullopt;
  modelLibrary_ = file && ntl::IsModelLibraryFile(*file);
  if (modelLibrary_ && !changeMode_) graphics_ = false;
}

// Out-of-range indices are ignored. Unlike FillLibraries, this also clears insertGraphics_, so
// choosing a model library makes models the remembered kind.
void TPlaceDialogCore::SetLibrary(int index) {
  if (index < 0 || index >= static_cast<int>(libraries_.size())) return;
  library_ = index;
  const std::optional<std::string> file = index > 0 ? setup_.LibraryList.FileOfName(libraries_[index]) : std::nullopt;
  modelLibrary_ = file && ntl::IsModelLibraryFile(*file);
  if (modelLibrary_ && !changeMode_) graphics_ = insertGraphics_ = false;
  FillClasses();
}

// A kind whose radio button is disabled is refused: in change mode both are, so the kind stays
// fixed.
void TPlaceDialogCore::SetGraphics(bool graphics) {
  if (graphics ? !GraphicsEnabled() : !ModelsEnabled()) return;
  graphics_ = insertGraphics_ = graphics;
  FillClasses();
}

// Kind 1 reads ModelMain, any other kind the drawing's element scope. Null entries, other kinds,
// the class Main and classes whose source file the known library list names are skipped. The
// result is empty without a scope or without root classes.
std::vector<std::string> TPlaceDialogCore::ProjectClasses(int kind) const {
  std::vector<std::string> names;
  ntl::TPropertyList* scope = kind == 1 ? desktop_->ModelMain() : desktop_->Drawing.Elements.get();
  if (!scope || !scope->Root()->Classes) return names;
  for (const auto& bm : *scope->Root()->Classes) {
    if (!bm || bm->Kind != kind || ntl::SameText(bm->Name, "Main")) continue;
    // Classes the known libraries bring along are the libraries' own.
    if (bm->Source && setup_.LibraryList.NameOfFile(bm->Source->FileName)) continue;
    names.push_back(bm->Name);
  }
  return names;
}

// Graphics show kind 2, models kind 1. Library 0 asks the setup for the classes of both project
// scopes. A named library gives the project's own classes followed by that library's, and
// SortClassNames merges names repeated in both. Without a desktop the list stays empty.
void TPlaceDialogCore::FillClasses() {
  classes_.clear();
  if (desktop_) {
    const int kind = graphics_ ? 2 : 1;
    if (library_ == 0) {
      modelapi::TProjectScopes scopes{desktop_->ModelMain(), desktop_->Drawing.Elements.get()};
      setup_.ClassNamesOfKind(scopes, kind, classes_);
    } else {
      classes_ = ProjectClasses(kind);
      std::vector<std::string> offered;
      setup_.LibraryClassNames(libraries_[library_], kind, offered);
      classes_.insert(classes_.end(), offered.begin(), offered.end());
    }
    SortClassNames(classes_);
  }
  // The previous index again while it is valid.
  if (selected_ >= static_cast<int>(classes_.size())) selected_ = -1;
  // With three classes, a kept index 5 becomes -1 and then 0; an empty list leaves -1.
  if (selected_ < 0 && !classes_.empty()) selected_ = 0;
  Select(selected_);
}

// Any out-of-range index means no selection and an empty name box. Update always runs, so the
// preview follows.
void TPlaceDialogCore::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(classes_.size()) ? index : -1;
  name_ = selected_ >= 0 ? classes_[selected_] : "";
  Update();
}

// name_ keeps the typed text rather than the matched class. For ["Cap","Res","Resistor"], "re"
// selects 1; "x" falls back to 0.
void TPlaceDialogCore::TypeAhead(const std::string& text) {
  auto it = std::find_if(classes_.begin(), classes_.end(),
                         [&](const std::string& c) { return StartsIgnoringCase(c, text); });
  selected_ = classes_.empty() ? -1 : it == classes_.end() ? 0 : static_cast<int>(it - classes_.begin());
  name_ = text;
  Update();
}

// Without a selection any step lands on 0; otherwise the index is clamped to the ends, so Up on
// the first class stays there. Going through Select replaces the typed text with the class name.
void TPlaceDialogCore::Step(int delta) {
  if (classes_.empty()) return;
  const int last = static_cast<int>(classes_.size()) - 1;
  Select(std::clamp(selected_ < 0 ? 0 : selected_ + delta, 0, last));
}

// The old preview is cleared first, so any early return leaves no picture and an empty selection.
// In the graphics kind, the chosen symbol names its model through DefModel. In the models kind,
// the model names its symbol through DefGraphic.
void TPlaceDialogCore::Update() {
  picture_.reset();
  selection_ = {};
  if (!desktop_ || selected_ < 0 || !desktop_->Drawing.Elements) return;
  const std::string chosen = classes_[selected_];
  // Stays alive until the return, covering the picture load and the instantiation on every exit
  // path.
  TRecordingPaused paused(desktop_->UndoBuffer);
  // A picture that fails to load is dropped, so picture_ is null whenever no symbol can be shown.
  auto loadPicture = [&](const std::string& graphic) {
    picture_ = std::make_unique<TSymbolPicture>(*desktop_->Drawing.Elements, graphic);
    if (!picture_->Loaded()) picture_.reset();
  };
  if (graphics_) {
    selection_.GraphicClass = chosen;
    loadPicture(chosen);
    if (picture_) selection_.ModelClass = Unquoted(picture_->Properties()->GetString("DefModel"));
  } else {
    selection_.ModelClass = chosen;
  }
  ntl::TPropertyList* main = desktop_->ModelMain();
  // With no model class or no model scope, only the graphic and picture remain and Parameters
  // stays empty.
  if (selection_.ModelClass.empty() || !main) return;
  // The model in a scratch object: its values, and the symbol it names.
  std::unique_ptr<ntl::TCustomElement> model = Instantiate(selection_.ModelClass, *main, selection_.ModelClass);
  // Instantiate gives null, with main->Error set, for a class it cannot make; that error is
  // cleared below.
  if (model && model->Properties) {
    ntl::TPropertyList& values = *model->Properties;
    // The scratch object's values are written as NTL lines into Parameters, and then the
    // description line is moved out of them.
    ntl::WriteDifferences(values, selection_.Parameters, nullptr, 0, nullptr);
    selection_.Description = TakeDescription(selection_.Parameters);
    if (!graphics_) {
      if (values.Find("DefGraphic")) selection_.GraphicClass = Unquoted(values.GetString("DefGraphic"));
      if (!selection_.GraphicClass.empty()) loadPicture(selection_.GraphicClass);
    }
  }
  // Frees the scratch object, then clears the errors it may have left on main and its root, so the
  // preview leaves no error behind.
  model.reset();
  main->Error.Clear();
  main->Root()->Error.Clear();
  ntl::FreeLibraryCache(*main->Root());
}

// 0 when no desktop is bound.
int TPlaceDialogCore::BackgroundColor() const { return desktop_ ? desktop_->Drawing.Switches.BackgroundColor : 0; }

// Change mode needs only a chosen class. Insert mode needs a graphic class name, which the models
// kind has only when the model defines DefGraphic. The name alone counts even if its picture
// failed.
bool TPlaceDialogCore::CanAccept() const {
  if (changeMode_) return selected_ >= 0;
  return !selection_.GraphicClass.empty();
}

// Taken from the list, not the name box: typed text that matched nothing answers the first class.
std::string TPlaceDialogCore::ChosenClass() const { return selected_ >= 0 ? classes_[selected_] : ""; }

// The selection and the desktop are copied before Close, because Close clears both. The result is
// false in change mode, without a desktop, or when CanAccept fails.
bool TPlaceDialogCore::Place() {
  if (changeMode_ || !desktop_ || !CanAccept()) return false;
  const TPlaceSelection chosen = selection_;
  TDesktop& desktop = *desktop_;
  Close();
  return desktop.PlaceByClass(chosen.GraphicClass, chosen.ModelClass) != nullptr;
}

}  // namespace nodra::project
