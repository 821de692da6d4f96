/*
 * Builds the property editor's view from a project's selection and applies its edits.
 * LoadSelection picks the model and graphic lists for the names in names_, and Refill turns them
 * into view_: rows written as NTL lines, the class box, and which controls are enabled. OpenRow
 * moves into sub-objects or back up by rewriting names_, then SyncSelection and LoadSelection, or
 * returns a value edit. ApplyValue, Rename and ChangeClass each run in one undo group and end with
 * Refill or LoadSelection, so view_ always matches the project after an action.
 */
#include "project/property_editor_core.h"

#include <algorithm>
#include <cctype>

#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/custom_element.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "ntl/user_interface.h"
#include "ntl/writer.h"
#include "project/desktop.h"
#include "project/property_editor_messages.h"
#include "schematic/graph_element.h"

namespace nodra::project {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {

// Text of the row that moves one level up; OpenRow recognises it by comparing the whole row text.
constexpr const char* kUp = "<.>";

// Sub-object rows begin with the type word "obj"; they are navigated into, never edited.
bool IsObjRow(const std::string& row) { return row.starts_with("obj "); }

// The sub-object an `obj` row names.
std::string ObjNameOf(const std::string& row) {
  // Searches from index 4, past "obj ", for " =". For example, "obj Pin1 = ..." gives "Pin1"; a
  // row without " =" gives everything after "obj ".
  size_t end = row.find(" =", 4);
  return end == std::string::npos ? row.substr(4) : row.substr(4, end - 4);
}

// Removes one pair of outer quotes or braces, the two forms QuoteText produces; a one-character
// text stays as it is.
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') || (text.front() == '{' && text.back() == '}')))
    return text.substr(1, text.size() - 2);
  return text;
}

// Case-insensitive order for the class box. The chars are cast to unsigned char because tolower is
// undefined for negative values.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// The top-level element a dotted name lies in.
std::string TopName(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

// ---- rows as text --------------------------------------------------------------

std::string TPropertyEditorCore::PropertyNameOf(const std::string& row) {
  // The word between the first blank and " =": "int Width = 5;" gives "Width". A row with no type
  // word, or no " =" after it, gives "".
  size_t space = row.find(' ');
  size_t eq = row.find(" =");
  if (space == std::string::npos || eq == std::string::npos || eq <= space) return "";
  return row.substr(space + 1, eq - space - 1);
}

std::string TPropertyEditorCore::ValueTextOf(const std::string& row) {
  // Takes the text after "= " and cuts at the last ';'. "int Width = 5;" gives "5" and str
  // "Caption = \"R1\";" gives R1. A row cut by CommonRows ("int Width =") has no "= ", so it gives
  // "".
  size_t eq = row.find("= ");
  if (eq == std::string::npos) return "";
  std::string value = row.substr(eq + 2);
  if (size_t semi = value.rfind(';'); semi != std::string::npos) value.erase(semi);
  return row.starts_with("str ") ? Unquoted(value) : value;
}

// Uses braces only when the value holds a quote: a"b becomes {a"b}, while ab becomes "ab".
std::string TPropertyEditorCore::QuoteText(const std::string& value) {
  return value.find('"') == std::string::npos ? "\"" + value + "\"" : "{" + value + "}";
}

// The first element's rows set the order. A row is kept only if every other element has it: obj
// rows must match exactly, and property rows must match by name, ignoring case. With "int W = 5;"
// and "int W = 7;" the result is "int W =". A single element's rows come back unchanged, and no
// elements give an empty list.
std::vector<std::string> TPropertyEditorCore::CommonRows(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> common;
  if (rows.empty()) return common;
  for (const std::string& line : rows.front()) {
    bool keep = true, same = true;
    std::string name = IsObjRow(line) ? "" : PropertyNameOf(line);
    for (size_t i = 1; keep && i < rows.size(); ++i) {
      if (IsObjRow(line)) {
        keep = std::find(rows[i].begin(), rows[i].end(), line) != rows[i].end();
        continue;
      }
      auto match = std::find_if(rows[i].begin(), rows[i].end(), [&](const std::string& other) {
        return !IsObjRow(other) && ntl::SameText(PropertyNameOf(other), name);
      });
      // Once a second element exists, a row whose name cannot be parsed is dropped. With one
      // element the loop never runs, so such a row is kept.
      keep = !name.empty() && match != rows[i].end();
      // Compares the whole row text, so a difference in the type word also counts as a differing
      // value.
      if (keep && *match != line) same = false;
    }
    if (!keep) continue;
    common.push_back(same ? line : line.substr(0, line.find('=') + 1));
  }
  return common;
}

// ---- choosing the lists --------------------------------------------------------

TPropertyList* TPropertyEditorCore::MainList(TPropertyPage page) const {
  // The electric page uses the model's main list; the graphic page uses the drawing's element
  // list.
  if (!desktop_) return nullptr;
  return page == TPropertyPage::Electric ? desktop_->ModelMain() : desktop_->Drawing.Elements.get();
}

TPropertyList* TPropertyEditorCore::ListOf(const std::string& name, TPropertyPage page) const {
  TPropertyList* main = MainList(page);
  if (!main || name.empty()) return nullptr;
  TProperty* entry = main->Find(name);
  // Gives no list for unknown names, non-object entries or marked elements; on the graphic page,
  // also none for elements the drawing has deleted.
  if (!entry || entry->Kind != ntl::pkObject || !entry->Element() || entry->Element()->Marked) return nullptr;
  if (page == TPropertyPage::Graphic) {
    schematic::TGraphElement* e = schematic::TDrawing::ElementOf(entry);
    if (e && e->IsDeleted()) return nullptr;
  }
  return entry->Element()->Properties.get();
}

void TPropertyEditorCore::SetProject(TDesktop* desktop) {
  desktop_ = desktop;
  // Clearing syncedNames_ lets LoadSelection take the new drawing's selection unless that
  // selection is empty.
  names_.clear();
  syncedNames_.clear();
  lastRow_.clear();
  LoadSelection();
}

void TPropertyEditorCore::LoadSelection() {
  // names_ is replaced only when the drawing's selection changed since the last sync. Otherwise
  // names set by OpenRow, such as dotted sub-object names, survive the reload.
  if (desktop_ && desktop_->Drawing.SelectedNames != syncedNames_) {
    names_ = desktop_->Drawing.SelectedNames;
    syncedNames_ = names_;
  }
  modelList_ = MainList(TPropertyPage::Electric);
  graphicList_ = MainList(TPropertyPage::Graphic);
  noModel_ = noGraphic_ = multi_ = false;
  shownName_ = "Main";
  // With no names the Main lists are shown. With one name its own lists are shown, and a missing
  // list sets noModel_ or noGraphic_. With several names both lists are null and TargetLists looks
  // them up per name.
  if (names_.size() == 1) {
    shownName_ = names_.front();
    modelList_ = ListOf(shownName_, TPropertyPage::Electric);
    graphicList_ = ListOf(shownName_, TPropertyPage::Graphic);
    noModel_ = !modelList_;
    noGraphic_ = !graphicList_;
  } else if (names_.size() > 1) {
    modelList_ = graphicList_ = nullptr;
    multi_ = true;
  }
  Refill();
}

void TPropertyEditorCore::SyncSelection() {
  schematic::TDrawing& drawing = desktop_->Drawing;
  drawing.ClearSelection();
  // Marks go on whole symbols: a part selected alone would be dragged out of its symbol.
  for (const std::string& name : names_)
    if (TProperty* entry = drawing.FindEntry(TopName(name))) drawing.Select(entry);
  // Recording the drawing's resulting selection keeps the next LoadSelection from overwriting
  // names_. names_ may hold dotted names while the drawing holds only their top-level symbols.
  syncedNames_ = drawing.SelectedNames;
}

// ---- the rows ------------------------------------------------------------------

std::vector<std::string> TPropertyEditorCore::RowsOf(TPropertyList& list) const {
  ntl::TStringList lines;
  // The full form: every property, sub-objects as one `obj` line each.
  ntl::WriteDifferences(list, lines, nullptr, 0, nullptr);
  // Listing is not an edit, so any error the writing left in the list is discarded.
  list.Error.Clear();
  return lines;
}

std::vector<std::string> TPropertyEditorCore::ClassBox(TPropertyPage page) const {
  std::vector<std::string> names;
  // Bookmark kind 1 holds electric classes and kind 2 graphic ones. Both main lists' class tables
  // are searched.
  const int kind = page == TPropertyPage::Electric ? 1 : 2;
  for (TPropertyList* main : {MainList(TPropertyPage::Electric), MainList(TPropertyPage::Graphic)}) {
    if (!main || !main->Root()->Classes) continue;
    for (const auto& bookmark : *main->Root()->Classes)
      if (bookmark && bookmark->Kind == kind && !ntl::SameText(bookmark->Name, "Main")) names.push_back(bookmark->Name);
  }
  if (page == TPropertyPage::Graphic)
    for (const char* primitive : {"Arc", "Dot", "EmptyDot", "FramedText", "Line", "Pin", "Text", "Wire"})
      names.push_back(primitive);
  // Stable sorting, then unique with SameText, keeps the first spelling found of names that differ
  // only in case.
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  names.erase(std::unique(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return ntl::SameText(a, b);
              }),
              names.end());
  names.insert(names.begin(), Msg(kMsgNoClass));
  return names;
}

void TPropertyEditorCore::SetPage(TPropertyPage page) {
  page_ = page;
  lastRow_.clear();
  Refill();
}

void TPropertyEditorCore::Refill() {
  // Starting from a default view means the early returns leave an empty, greyed view.
  view_ = TPropertyView{};
  if (!desktop_ || desktop_->EditMode != kModeGraphics || !desktop_->NetlistCircuit) return;
  const bool placing = desktop_->EditSession.Placing();
  view_.Placing = placing;
  const bool electric = page_ == TPropertyPage::Electric;
  TPropertyList* list = electric ? modelList_ : graphicList_;
  TPropertyList* main = MainList(page_);
  const bool topLevel = shownName_.find('.') == std::string::npos;

  // noModel_ and noGraphic_ are set only for a single name, so this branch never applies to
  // several names.
  if (electric ? noModel_ : noGraphic_) {
    // Nothing of this element on this page: say what the other page has.
    view_.Status = shownName_;
    view_.Name = shownName_;
    view_.NameEnabled = topLevel && !placing;
    return;
  }
  view_.Classes = ClassBox(page_);
  // Names without a list on this page are skipped. The class is shown only when every listed
  // element has the same non-empty base class, compared ignoring case.
  if (multi_) {
    std::vector<std::vector<std::string>> rows;
    std::string common;
    bool oneClass = true;
    for (const std::string& name : names_) {
      TPropertyList* l = ListOf(name, page_);
      if (!l) continue;
      rows.push_back(RowsOf(*l));
      if (rows.size() == 1)
        common = l->BaseClass;
      else if (!ntl::SameText(common, l->BaseClass))
        oneClass = false;
    }
    view_.Rows.push_back(kUp);
    for (std::string& row : CommonRows(rows)) view_.Rows.push_back(std::move(row));
    view_.Status = Msg(kMsgSelectionStatus);
    view_.ListEnabled = !placing;
    view_.ClassEnabled = oneClass && !common.empty() && !placing;
    view_.Class = view_.ClassEnabled ? common : "";
  } else if (list) {
    const bool isMain = list == main;
    // The Main list has no parent to go up to, and no moving is allowed while placing.
    if (!isMain && !placing) view_.Rows.push_back(kUp);
    for (std::string& row : RowsOf(*list)) view_.Rows.push_back(std::move(row));
    view_.Status = isMain ? "Main" : shownName_;
    view_.Name = isMain ? "Main" : shownName_;
    view_.NameEnabled = !isMain && topLevel && !placing;
    view_.ClassEnabled = view_.NameEnabled;
    // An element without a base class shows Classes.front(), the no-class entry.
    view_.Class = list->BaseClass.empty() ? view_.Classes.front() : list->BaseClass;
    view_.ListEnabled = !placing;
  }
  // Reselection matches the whole row text, so a row whose value has just changed is not selected
  // again.
  auto again = std::find(view_.Rows.begin(), view_.Rows.end(), lastRow_);
  if (!lastRow_.empty() && again != view_.Rows.end()) view_.SelectedRow = static_cast<int>(again - view_.Rows.begin());
}

// ---- opening rows --------------------------------------------------------------

std::optional<TValueEdit> TPropertyEditorCore::OpenRow(int row) {
  if (!desktop_ || view_.Placing || !view_.ListEnabled || row < 0 || row >= static_cast<int>(view_.Rows.size()))
    return std::nullopt;
  const std::string text = view_.Rows[row];
  if (text == kUp || IsObjRow(text)) {
    std::vector<std::string> names;
    if (text == kUp) {
      lastRow_.clear();
      // Going up drops the last dotted part: "R1.Pin" becomes "R1". A top-level name yields
      // nothing, so going up from it leaves names_ empty and shows the Main lists.
      for (const std::string& name : names_)
        if (size_t dot = name.rfind('.'); dot != std::string::npos) names.push_back(name.substr(0, dot));
    } else {
      lastRow_.clear();
      std::string sub = ObjNameOf(text);
      // When the Main list is shown, names_ is empty and the sub-object's name stands alone.
      // Otherwise it is appended to each name: {"A","B"} and "obj Sub" give "A.Sub" and "B.Sub".
      if (names_.empty()) names.push_back(sub);
      for (const std::string& name : names_) names.push_back(name + "." + sub);
    }
    names_ = names;
    SyncSelection();
    LoadSelection();
    return std::nullopt;
  }
  lastRow_ = text;
  TValueEdit edit;
  edit.Property = PropertyNameOf(text);
  if (edit.Property.empty()) return std::nullopt;
  // Gives "*.W" for several elements, "W" for the Main list, and "R1.W" for a single element R1.
  edit.Caption = multi_ ? "*." + edit.Property
                 : shownName_ == "Main" && (page_ == TPropertyPage::Electric ? modelList_ : graphicList_) == MainList(page_)
                     ? edit.Property
                     : shownName_ + "." + edit.Property;
  edit.Value = ValueTextOf(text);
  edit.IsText = text.starts_with("str ");
  return edit;
}

std::vector<TPropertyList*> TPropertyEditorCore::TargetLists() const {
  std::vector<TPropertyList*> lists;
  if (multi_) {
    for (const std::string& name : names_)
      if (TPropertyList* l = ListOf(name, page_)) lists.push_back(l);
  } else if (TPropertyList* l = page_ == TPropertyPage::Electric ? modelList_ : graphicList_) {
    lists.push_back(l);
  }
  return lists;
}

bool TPropertyEditorCore::ApplyValue(const TValueEdit& edit, const std::string& value) {
  if (!desktop_ || edit.Property.empty()) return false;
  // Text values were shown unquoted, so they are quoted again before assignment.
  const std::string text = edit.IsText ? QuoteText(value) : value;
  std::vector<TPropertyList*> lists = TargetLists();
  if (lists.empty()) return false;
  schematic::TUndoBuffer& undo = desktop_->UndoBuffer;
  // Grouping makes the change to every target list a single undo step.
  undo.BeginGroup();
  const int before = undo.Position;
  ntl::TErrorInfo refused;
  for (TPropertyList* list : lists) {
    // The database records the change (old value text first) as it assigns.
    ntl::TCodeDiv divider;
    divider.LoadFromText(edit.Property + "=" + text + "};");
    // ApplyText may replace Source, CurrentFile and Error. They are saved here and restored after,
    // and Error is reset first so that refused reflects only this assignment.
    ntl::TCodeDiv* source = list->Source;
    std::string file = list->CurrentFile;
    ntl::TErrorInfo error = list->Error;
    list->Error = ntl::TErrorInfo{};
    ntl::ApplyText(*list, divider);
    refused = list->Error;
    list->Source = source;
    list->CurrentFile = file;
    list->Error = error;
    // The first refusal stops the loop, so later lists are never touched.
    if (refused.Code != 0) break;
  }
  if (refused.Code != 0) {
    // Elements already changed go back, and the attempt leaves no undo step.
    if (undo.Position > before) {
      undo.Undo();
      undo.Commands.resize(undo.Position);
    }
    ui_.ShowMessage(ErrorMessage(refused.Code, refused.Token), TMsgKind::Error);
    Refill();
    return false;
  }
  // A value change may affect connections and the netlist, so everything derived from them is
  // marked as out of date.
  desktop_->Modified = desktop_->ConnectionsChanged = desktop_->NetlistStale = true;
  desktop_->Drawing.ReloadAll();
  desktop_->Drawing.RefreshTexts();
  Refill();
  return true;
}

// ---- name and class --------------------------------------------------------------

bool TPropertyEditorCore::Rename(const std::string& newName) {
  // Only a single, enabled element can be renamed; keeping the same name succeeds without calling
  // the desktop.
  if (!desktop_ || !view_.NameEnabled || multi_) return false;
  const std::string oldName = shownName_;
  if (newName == oldName) return true;
  bool renamed = desktop_->RenameElement(oldName, newName);
  if (renamed) {
    // Both the drawing's marks and the shown name follow the new name.
    names_ = {newName};
    SyncSelection();
  }
  // The selection is reloaded even after a failed rename, so the view shows the unchanged name
  // again.
  LoadSelection();
  return renamed;
}

std::string TPropertyEditorCore::PairedClass(TPropertyList& list, TPropertyPage page) {
  // A graphic list names its paired model in DefModel, and a model list names its paired graphic
  // in DefGraphic; only string entries count.
  TProperty* entry = list.Find(page == TPropertyPage::Graphic ? "DefModel" : "DefGraphic");
  if (!entry || entry->Kind != ntl::pkString) return "";
  return Unquoted(list.GetString(entry->Name()));
}

bool TPropertyEditorCore::ChangeClass(const std::string& className) {
  // The placeholder entry at the top of the class box is not a class.
  if (!desktop_ || !view_.ClassEnabled || className.empty() || className == Msg(kMsgNoClass)) return false;
  const bool graphic = page_ == TPropertyPage::Graphic;
  const TPropertyPage other = graphic ? TPropertyPage::Electric : TPropertyPage::Graphic;
  std::vector<std::string> names = multi_ ? names_ : std::vector<std::string>{shownName_};
  bool changed = false;
  desktop_->UndoBuffer.BeginGroup();
  for (const std::string& name : names) {
    // Sub-object names are skipped; only top-level elements change class.
    if (name.find('.') != std::string::npos) continue;
    if (!desktop_->ChangeClass(name, className, graphic ? 2 : 1, false)) continue;
    changed = true;
    // The other half follows the class the new one names.
    TPropertyList* made = ListOf(name, page_);
    std::string paired = made ? PairedClass(*made, page_) : "";
    TPropertyList* twin = ListOf(name, other);
    if (!paired.empty() && twin && !ntl::SameText(twin->BaseClass, paired))
      desktop_->ChangeClass(name, paired, graphic ? 1 : 2, false);
  }
  // In the single case names_ becomes {shownName_}. SyncSelection then marks the changed elements
  // and LoadSelection rereads their new lists.
  names_ = names;
  if (changed) {
    SyncSelection();
    desktop_->Drawing.RefreshTexts();
  }
  LoadSelection();
  return changed;
}

}  // namespace nodra::project
