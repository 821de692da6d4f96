#pragma once
// What the property editor shows and does, without a window: the property
// lists chosen from a project's selection, their rows as NTL lines, the
// class box, moving into sub-objects and back, and the edits (a value,
// the name, the class), each one undo step. The tool window only mirrors
// View() and forwards the user's actions here.

#include <optional>
#include <string>
#include <vector>

#include "ntl/property_list.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::project {

class TDesktop;

enum class TPropertyPage { Electric = 0, Graphic = 1 };  // "Elektryczne", "Graficzne"

// The controls' contents after Refill.
struct TPropertyView {
  std::vector<std::string> Rows;
  bool ListEnabled = false;  // false: the list is greyed (nothing on this page, or placing)
  int SelectedRow = -1;
  std::string Status = "*";
  std::string Name;
  bool NameEnabled = false;
  std::vector<std::string> Classes;  // the class box's list, "<brak>" first
  std::string Class;                 // the class shown; empty: none
  bool ClassEnabled = false;
  bool Placing = false;  // everything is shown greyed
};

// One value edit, as the property changer shows it.
struct TValueEdit {
  std::string Caption;   // full name of the property ("*." and the name for several elements)
  std::string Property;  // the name as it is assigned
  std::string Value;     // the text the user edits
  bool IsText = false;   // a str property: quoted again on OK
};

class TPropertyEditorCore {
 public:
  explicit TPropertyEditorCore(IUserInterface& ui) : ui_(ui) {}

  // Shows another project (nullptr: none), then LoadSelection.
  void SetProject(TDesktop* desktop);
  TDesktop* Project() const { return desktop_; }
  // Chooses the lists from the project's selection, then Refill.
  void LoadSelection();
  // Rebuilds the class box and the current page's rows.
  void Refill();
  void SetPage(TPropertyPage page);
  TPropertyPage Page() const { return page_; }
  const TPropertyView& View() const { return view_; }
  // The names being shown (full dotted names).
  const std::vector<std::string>& Names() const { return names_; }

  // Double click or Enter on a row: `<.>` and `obj` rows move and return
  // nullopt; a property row returns the edit to ask the user for.
  std::optional<TValueEdit> OpenRow(int row);
  // OK in the property changer. False when the value was refused (the
  // message has been shown and nothing changed).
  bool ApplyValue(const TValueEdit& edit, const std::string& value);
  // The name box applied. False when refused (message shown) or not enabled.
  bool Rename(const std::string& newName);
  // The class box (or the browse button) chose className on the current
  // page. False when the class could not be instantiated.
  bool ChangeClass(const std::string& className);
  // The class of the other half a new class asks for: DefModel of a
  // symbol, DefGraphic of a model element (unquoted, empty when none).
  static std::string PairedClass(ntl::TPropertyList& list, TPropertyPage page);

  // The text of a value row's property name and value, as OpenRow reads them.
  static std::string PropertyNameOf(const std::string& row);
  static std::string ValueTextOf(const std::string& row);
  // A str value as NTL text: quotes, or braces when it holds a quote.
  static std::string QuoteText(const std::string& value);
  // Rows common to several elements' rows (names compared ignoring case;
  // differing values cut after "="; obj rows only when identical).
  static std::vector<std::string> CommonRows(const std::vector<std::vector<std::string>>& rows);

 private:
  // The list of a name on a page, or nullptr.
  ntl::TPropertyList* ListOf(const std::string& name, TPropertyPage page) const;
  ntl::TPropertyList* MainList(TPropertyPage page) const;
  std::vector<std::string> RowsOf(ntl::TPropertyList& list) const;
  std::vector<std::string> ClassBox(TPropertyPage page) const;
  // The lists the edits apply to: every shown name's list on this page, or the single list.
  std::vector<ntl::TPropertyList*> TargetLists() const;
  // Selects the shown names in the drawing, as far as it has them.
  void SyncSelection();

  IUserInterface& ui_;
  TDesktop* desktop_ = nullptr;
  TPropertyPage page_ = TPropertyPage::Electric;
  TPropertyView view_;
  std::vector<std::string> names_;
  // The drawing's selection when the names were last taken from or given
  // to it: names inside model-only objects survive a refresh until the user
  // selects something else.
  std::vector<std::string> syncedNames_;
  ntl::TPropertyList* modelList_ = nullptr;
  ntl::TPropertyList* graphicList_ = nullptr;
  bool noModel_ = false, noGraphic_ = false;
  bool multi_ = false;
  std::string shownName_;   // the single element shown ("Main" for the Main lists)
  std::string lastRow_;     // the row selected last, selected again after a refill
};

}  // namespace nodra::project
