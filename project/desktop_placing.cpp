// New elements of the drawing: placing by class name (the symbol commands
// and the insert dialog) and the elements a paste creates. A new element
// floats, selected and not recorded, until a click places it.
#include <cctype>

#include "ntl/class_loader.h"
#include "ntl/code_div.h"
#include "ntl/writer.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"
#include "project/desktop.h"
#include "project/instantiate.h"
#include "schematic/graph_element.h"

namespace nodra::project {

using ntl::TProperty;
using ntl::TPropertyList;

namespace {

constexpr int kErrClassNotFound = 25;

std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// Lines of assignments, applied as a class body; names a class does not have are skipped.
void ApplyBody(TPropertyList& scope, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  ntl::TCodeDiv divider;
  divider.LoadFromText(text + "};");
  scope.IgnoreUnknown = true;
  ntl::ApplyText(scope, divider);
  scope.IgnoreUnknown = false;
  scope.Error.Clear();
}

void Rename(ntl::TCustomElement& element, const std::string& name) {
  element.Name = name;
  if (element.Properties) element.Properties->InstanceName = name;
}

}  // namespace

TProperty* TDesktop::NewFloatingElement(const TPlaceRequest& r, bool byClass, ntl::TErrorInfo& error) {
  TPropertyList* model = ModelMain();
  if (EditMode != kModeGraphics || !model) return nullptr;
  // Nothing is recorded while the element floats; placing it records its creation.
  UndoBuffer.Enabled = false;
  std::unique_ptr<ntl::TCustomElement> element =
      Instantiate(r.GraphicClass, *Drawing.Elements, r.WantedName.empty() ? r.GraphicClass : r.WantedName);
  auto* graphic = dynamic_cast<schematic::TGraphElement*>(element.get());
  if (!graphic) {
    error = Drawing.Elements->Error;
    if (!error.Failed()) error = ntl::TErrorInfo{"", r.GraphicClass, -1, 0, kErrClassNotFound};
    Drawing.Elements->Error.Clear();
    ntl::FreeLibraryCache(*Drawing.Elements->Root());
    return nullptr;
  }
  element.release();
  TPropertyList* scope = graphic->Properties.get();

  std::string name = r.WantedName;
  if (name.empty() || !schematic::IsNameFree(Drawing.Elements.get(), model, name)) {
    std::string prefix;
    if (byClass) {
      prefix = Unquoted(scope->GetString("DefName"));
    } else {
      // A pasted name keeps its letters: R7 becomes the next free R.
      prefix = r.WantedName;
      while (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back()))) prefix.pop_back();
    }
    if (prefix.empty()) prefix = r.GraphicClass;
    name = NameManager.NewName(prefix);
  }
  Rename(*graphic, name);

  TProperty* entry = Drawing.Insert(name, std::unique_ptr<schematic::TGraphElement>(graphic));
  // Placed by class, it is drawn first where the cursor takes it: nothing
  // of it may reach the screen before.
  if (byClass) ++Drawing.DrawLock, ++Drawing.EraseLock;
  graphic->Expand();
  graphic->StoreFields();
  ApplyBody(*scope, r.GraphicText);
  if (byClass && r.GraphicText.empty()) {
    // The orientation the previous copy was given.
    if (scope->Find("Angle")) scope->SetFloat("Angle", EditSession.Angle);
    if (EditSession.Mirr && scope->Find("Mirr")) scope->SetInt("Mirr", 1);
  }
  ++Drawing.DrawLock, ++Drawing.EraseLock;
  graphic->Reload();
  graphic->StoreFields();
  --Drawing.DrawLock, --Drawing.EraseLock;
  if (!Drawing.Editors.empty()) graphic->SetEditor(Drawing.Editors.front());

  std::string modelClass = r.ModelClass;
  if (modelClass.empty() && byClass) modelClass = Unquoted(scope->GetString("DefModel"));
  if (!modelClass.empty()) {
    // A model class that cannot be instantiated leaves the symbol without a model element.
    if (TProperty* m = CreateObject(modelClass, *model, name)) ApplyBody(*m->Element()->Properties, r.ModelText);
    model->Error.Clear();
  }
  NameManager.Register(name);
  ntl::FreeLibraryCache(*Drawing.Elements->Root());
  return entry;
}

TProperty* TDesktop::PlaceElement(const std::string& graphicClass, const std::string& modelClass,
                                  const std::vector<std::string>& graphicText,
                                  const std::vector<std::string>& modelText, const std::string& wantedName) {
  ntl::TErrorInfo error;
  return NewFloatingElement({graphicClass, modelClass, graphicText, modelText, wantedName}, false, error);
}

TProperty* TDesktop::PlaceByClass(const std::string& graphicClass, const std::string& modelClass,
                                  const std::vector<std::string>& graphicText,
                                  const std::vector<std::string>& modelText, const std::string& wantedName) {
  if (EditMode != kModeGraphics || !ModelMain()) return nullptr;
  if (wantedName.empty()) {
    // A new command ends whatever was going on (another placement included).
    while (EditSession.IsBusy()) {
      const int before = EditSession.Busy;
      EditSession.Cancel();
      if (EditSession.Busy >= before) break;
    }
  }
  const bool first = !EditSession.Placing();
  if (first) {
    NameManager.Rebuild(Drawing.Elements.get(), ModelMain());
    Drawing.ClearSelection();
  }
  TPlaceRequest request{graphicClass, modelClass, graphicText, modelText, wantedName};
  ntl::TErrorInfo error;
  TProperty* entry = NewFloatingElement(request, true, error);
  if (!entry) {
    if (first) UndoBuffer.Enabled = true;
    if (error.Failed() && error.Code != -1)
      context_.Ui->ShowMessage(ErrorMessage(error.Code, error.Token), TMsgKind::Error);
    return nullptr;
  }
  // Texts join no node; everything else may change the connections.
  if (!ntl::SameText(graphicClass, "Text") && !ntl::SameText(graphicClass, "FramedText")) ConnectionsChanged = true;
  Drawing.Select(entry);
  schematic::TGraphElement* graphic = schematic::TDrawing::ElementOf(entry);
  graphic->UpdateBounds();
  std::vector<TProperty*> floating = EditSession.Floating;
  floating.push_back(entry);
  const schematic::TPoint reference =
      first ? schematic::TPoint{entry->Element()->Properties->GetFloat("ActX"),
                                entry->Element()->Properties->GetFloat("ActY")}
            : EditSession.FloatingReference;
  placer_.Request = std::move(request);
  EditSession.BeginPlacing(std::move(floating), reference, &placer_);
  if (context_.Views) {
    context_.Views->RefreshPropertyEditor(*this);
    context_.Views->UpdateMenus(*this);
  }
  return entry;
}

void TDesktop::CommitPlacement() {
  if (!EditSession.Placing() || EditSession.Placement != &placer_) return;
  const std::vector<TProperty*> placed = EditSession.Floating;
  EditSession.LastPlaced.clear();
  if (placed.size() == 1) {
    TPropertyList& p = *placed.front()->Element()->Properties;
    if (p.Find("Angle")) EditSession.Angle = p.GetFloat("Angle");
    EditSession.Mirr = p.Find("Mirr") && p.GetValueText("Mirr") != "0";
    EditSession.LastPlaced = placed.front()->Name();
  }
  // Placed before the cursor ever moved: never drawn, so nothing to erase.
  const bool neverDrawn = Drawing.DrawLock > 0 || Drawing.EraseLock > 0;
  Drawing.UnhighlightSelection();
  Drawing.DrawLock = Drawing.EraseLock = 0;
  for (TProperty* entry : placed)
    if (schematic::TGraphElement* e = schematic::TDrawing::ElementOf(entry)) {
      if (neverDrawn) e->Show();
      e->Attach(true);
    }
  // Their fields as they stand are what creating them means; only the creation is recorded.
  Drawing.RefreshTexts();
  Drawing.StoreSelection();
  UndoBuffer.Enabled = true;
  UndoBuffer.BeginGroup();
  for (TProperty* entry : placed) {
    UndoBuffer.Record({ntl::TUndoKind::Created, Drawing.Elements.get(), entry->Name(), "", entry->Name()});
    WireManager.AfterEdit(entry);
  }
  Drawing.MarkChanged();
  ConnectionsChanged = NetlistStale = Modified = true;
  const TPlaceRequest again = placer_.Request;
  EditSession.EndPlacing();
  if (context_.Views) context_.Views->RefreshPropertyEditor(*this);
  // The next copy follows, turned as this one was.
  PlaceByClass(again.GraphicClass, again.ModelClass, again.GraphicText, again.ModelText, {});
}

void TDesktop::CancelPlacement() {
  if (EditSession.Placing()) EditSession.Cancel();
}

}  // namespace nodra::project
