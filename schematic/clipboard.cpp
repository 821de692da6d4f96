/*
 * Copies selected drawing elements into the program-wide clipboard as NTL difference text and
 * replays them through a placer on paste. Copy calls Add for the graphic and then for the
 * same-named model entry, so a model object, when present, directly follows its graphic. Paste
 * relies on that adjacency to pair them.
 */
#include "schematic/clipboard.h"

#include "ntl/custom_element.h"
#include "ntl/property_list.h"
#include "ntl/writer.h"
#include "schematic/drawing.h"
#include "schematic/graph_element.h"
#include "schematic/undo_buffer.h"

namespace nodra::schematic {

using ntl::TProperty;
using ntl::TPropertyList;

TGrClipboard& GrClipboard() {
  static TGrClipboard clipboard;
  return clipboard;
}

bool TGrClipboard::Add(TDrawing& drawing, TPropertyList& list, const std::string& name, int kind) {
  TProperty* entry = kind == kClipGraphic ? drawing.FindEntry(name) : list.Find(name);
  // A name that is missing, or not an object with a body, is skipped but counts as success, so
  // only write failures make Copy return false.
  if (!entry || entry->Kind != ntl::pkObject || !entry->Element() || !entry->Element()->Properties) return true;
  ntl::TCustomElement* element = entry->Element();
  TPropertyList& body = *element->Properties;
  auto object = std::make_unique<TGrClipboardObject>();
  // The body's own instance name is used first, with the list entry's name as the fallback.
  object->InstanceName = body.InstanceName.empty() ? entry->Name() : body.InstanceName;
  object->ClassName = body.BaseClass;
  object->Kind = kind;
  TGraphElement* graphic = kind == kClipGraphic ? element->AsGraphic() : nullptr;
  // A symbol is written in its class geometry, so that its text differs from the class by its placement alone.
  if (graphic) {
    graphic->Collapse();
    graphic->StoreFields();
  }
  bool ok = ntl::WriteDifferences(body, object->Text, nullptr, ntl::kCompareWithBase | ntl::kExpandObjects, nullptr);
  if (graphic) {
    // The symbol is expanded back even when writing failed, so the drawing keeps its geometry.
    graphic->Expand();
    graphic->StoreFields();
  }
  if (ok) Objects.push_back(std::move(object));
  return ok;
}

bool TGrClipboard::Copy(TDrawing& drawing, TUndoBuffer* undo) {
  // Each copy replaces the previous contents.
  Clear();
  bool enabled = undo ? undo->Enabled : false;
  if (undo) undo->Enabled = false;
  bool ok = true;
  std::vector<std::string> names = drawing.SelectedNames;
  for (const std::string& name : names) {
    // Putting ok after the call keeps copying the remaining elements after a failure.
    ok = Add(drawing, *drawing.Elements, name, kClipGraphic) && ok;
    if (drawing.ModelMain) ok = Add(drawing, *drawing.ModelMain, name, kClipModel) && ok;
  }
  if (undo) undo->Enabled = enabled;
  // The base classes the writer loaded are not kept between copies.
  ntl::FreeLibraryCache(*drawing.Elements->Root());
  if (drawing.ModelMain) ntl::FreeLibraryCache(*drawing.ModelMain->Root());
  return ok;
}

void TGrClipboard::Paste(IElementPlacer& placer) const {
  placer.CancelOperation();
  static const std::vector<std::string> kNoText;
  for (size_t i = 0; i < Objects.size(); ++i) {
    const TGrClipboardObject& graphic = *Objects[i];
    if (graphic.Kind != kClipGraphic) continue;
    const TGrClipboardObject* model =
        i + 1 < Objects.size() && Objects[i + 1]->Kind == kClipModel ? Objects[i + 1].get() : nullptr;
    placer.PlaceElement(graphic.ClassName, model ? model->ClassName : "", graphic.Text,
                        model ? model->Text : kNoText, graphic.InstanceName);
  }
}

}  // namespace nodra::schematic
