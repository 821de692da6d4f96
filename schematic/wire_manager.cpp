/*
 * Edits the drawing's wires. It keeps rubber bands while a wire is drawn or a selection is
 * dragged, then turns them into wire primitives and keeps the net consistent afterwards. Bands are
 * drawn in XOR, so each is drawn once to show it and once more to erase it; UpdateBands relies on
 * that pairing. Commit creates one wire per band leg and passes each through AfterEdit. AfterEdit
 * splits wires at contacts that fall inside them, merges collinear wires meeting end to end, and
 * keeps a junction dot wherever three or more contacts meet.
 */
#include "schematic/wire_manager.h"

#include <algorithm>
#include <cmath>

#include "ntl/property_list.h"
#include "ntl/undo_sink.h"
#include "schematic/drawing.h"
#include "schematic/gr_line.h"
#include "schematic/gr_pin.h"
#include "schematic/graph_element.h"
#include "schematic/name_manager.h"

namespace nodra::schematic {

using ntl::TProperty;

namespace {

// Band geometry compares to a finer tolerance than the drawing's contacts.
constexpr Extended kBandTolerance = 1e-5L;
// Splitting recurses around each new half; a drawing never needs this depth.
constexpr int kMaxSplitDepth = 256;
constexpr int kDottedPen = 2;

bool Near(Extended a, Extended b) { return std::fabs(a - b) < kBandTolerance; }
bool NearPoint(const TPoint& a, const TPoint& b) { return Near(a.X, b.X) && Near(a.Y, b.Y); }

// The element's own answers, for element pointers that may be null.
TGrWire* AsWire(TGraphElement* e) { return e ? e->AsWire() : nullptr; }
TGrDot* AsJunction(TGraphElement* e) { return e ? e->AsJunction() : nullptr; }

// Null for entries that hold no graphic element or a deleted one.
TGraphElement* Live(TProperty* entry) {
  TGraphElement* e = TDrawing::ElementOf(entry);
  return e && !e->IsDeleted() ? e : nullptr;
}

bool HasEndAt(const TGrWire& w, Extended x, Extended y) {
  return SamePoint(w.X1, w.Y1, x, y) || SamePoint(w.X2, w.Y2, x, y);
}

// The pins of a placed symbol (children that are exactly pins), live ones only.
std::vector<TGrPin*> PinsOf(TGraphElement& e) {
  std::vector<TGrPin*> pins;
  e.ForEachLiveChild([&](TGraphElement& child) {
    if (child.IsPin())
      if (TGrPin* pin = child.AsPin()) pins.push_back(pin);
  });
  return pins;
}

TGrPin* PinAt(TGraphElement& e, Extended x, Extended y) {
  for (TGrPin* pin : PinsOf(e))
    if (SamePoint(pin->X, pin->Y, x, y)) return pin;
  return nullptr;
}

// A point strictly inside a wire: between its ends along x or y, and on its
// line there; a point at an end is not inside. Ends are compared in either
// order, so wires loaded right to left split like the ones drawn.
bool Inside(const TGrWire& w, Extended px, Extended py) {
  // The strict range tests also keep the divisions safe, since a vertical wire fails the x test
  // and a horizontal one the y test. Wire (0,0)-(10,0) holds (5,0) but not its end (10,0).
  if (HasEndAt(w, px, py)) return false;
  Extended loX = std::min(w.X1, w.X2), hiX = std::max(w.X1, w.X2);
  if (loX < px && px < hiX) {
    Extended lineY = w.Y1 + (w.Y2 - w.Y1) * (px - w.X1) / (w.X2 - w.X1);
    if (std::fabs(py - lineY) < kCoincide) return true;
  }
  Extended loY = std::min(w.Y1, w.Y2), hiY = std::max(w.Y1, w.Y2);
  if (loY < py && py < hiY) {
    Extended lineX = w.X1 + (w.X2 - w.X1) * (py - w.Y1) / (w.Y2 - w.Y1);
    if (std::fabs(px - lineX) < kCoincide) return true;
  }
  return false;
}

// Compares direction only, by cross product with a relative tolerance: (0,0)-(10,0) and
// (10,0)-(20,0) give p = q = 0. MergeAt calls it only for wires sharing an end, where parallel
// means on one line.
bool Collinear(const TGrWire& a, const TGrWire& b) {
  Extended p = (a.Y2 - a.Y1) * (b.X2 - b.X1);
  Extended q = (b.Y2 - b.Y1) * (a.X2 - a.X1);
  return std::fabs(p - q) <= 1e-9L * (1 + std::fabs(p) + std::fabs(q));
}

}  // namespace

// Wires give both ends, junction dots their point, and anything else the points of its live pins.
std::vector<TPoint> TWireManager::ContactPoints(TGraphElement& e) {
  if (TGrWire* w = AsWire(&e)) return {{w->X1, w->Y1}, {w->X2, w->Y2}};
  if (TGrDot* d = AsJunction(&e)) return {{d->X, d->Y}};
  std::vector<TPoint> points;
  for (TGrPin* pin : PinsOf(e)) points.push_back({pin->X, pin->Y});
  return points;
}

// ---- bands ---------------------------------------------------------------

TPoint TWireInfo::AnchorPoint() const {
  // Follows the anchor where it stands now; with no anchor, or a kind it cannot resolve, the
  // band's last point is used.
  if (AnchorKind == kAnchorPin)
    if (TGrPin* pin = AnchorElement ? AnchorElement->AsPin() : nullptr) return {pin->X, pin->Y};
  if (TGrWire* w = AsWire(AnchorElement)) {
    if (AnchorKind == kAnchorWireStart) return {w->X1, w->Y1};
    if (AnchorKind == kAnchorWireEnd) return {w->X2, w->Y2};
  }
  return Points[PointCount - 1];
}

void TWireInfo::Update(Extended x, Extended y, bool ortho) {
  const TPoint p0 = Points[0];
  TPoint end = AnchorKind == kAnchorFree ? TPoint{x, y} : AnchorPoint();
  // Without ortho the band is one straight leg to the end.
  if (!ortho) {
    PointCount = 2;
    Points[1] = end;
    return;
  }
  TPoint corner;
  if (AnchorKind == kAnchorFree) {
    // The band as it was decides which leg comes first, so that the corner
    // flips only when the cursor crosses the start's row or column.
    const TPoint oldCorner = Points[1];
    const TPoint oldEnd = PointCount >= 3 ? Points[2] : Points[1];
    // With start (0,0), old corner (5,0) and old end (5,3), the band was horizontal first, so the
    // new corner is (x, 0).
    bool horizontalFirst = Near(oldCorner.Y, p0.Y) && Near(oldEnd.X, oldCorner.X);
    bool straightHorizontal = (NearPoint(oldCorner, oldEnd) && Near(oldCorner.Y, p0.Y)) ||
                              (NearPoint(oldCorner, p0) && Near(oldEnd.Y, p0.Y));
    bool straightVertical = (NearPoint(oldCorner, oldEnd) && Near(oldCorner.X, p0.X)) ||
                            (NearPoint(oldCorner, p0) && Near(oldEnd.X, p0.X));
    corner = (horizontalFirst || straightHorizontal) && !straightVertical ? TPoint{x, p0.Y} : TPoint{p0.X, y};
  } else if (AnchorKind == kAnchorPin) {
    // At a pin, a run at least as wide as tall ends horizontally: start (0,0) and pin (10,4) give
    // corner (0,4). Wire anchors give corner (10,0) instead, and their ties go vertical first.
    corner = std::fabs(end.X - p0.X) >= std::fabs(end.Y - p0.Y) ? TPoint{p0.X, end.Y} : TPoint{end.X, p0.Y};
  } else {
    corner = std::fabs(end.X - p0.X) > std::fabs(end.Y - p0.Y) ? TPoint{end.X, p0.Y} : TPoint{p0.X, end.Y};
  }
  PointCount = 3;
  Points[1] = corner;
  Points[2] = end;
}

// Replaces any bands with one free band whose points all sit at Anchor until the first update.
void TWireManager::StartWire() {
  Bands.clear();
  auto band = std::make_unique<TWireInfo>();
  band->Owner = this;
  band->AnchorKind = kAnchorFree;
  band->PointCount = Ortho ? 3 : 2;
  band->Points.fill(Anchor);
  Bands.push_back(std::move(band));
}

void TWireManager::UpdateBands(Extended x, Extended y, bool redraw) {
  // Two bands over the same first leg would draw twice and cancel out in XOR.
  for (size_t i = 0; i < Bands.size(); ++i)
    for (size_t j = Bands.size(); j-- > i + 1;)
      if (NearPoint(Bands[i]->Points[0], Bands[j]->Points[0]) && NearPoint(Bands[i]->Points[1], Bands[j]->Points[1])) {
        // With redraw, the duplicate is drawn once more before removal, so the screen again
        // matches the bands that remain; erasing from the back keeps i valid.
        if (redraw) DrawBand(*Bands[j]);
        Bands.erase(Bands.begin() + static_cast<std::ptrdiff_t>(j));
      }
  // With redraw, each band is drawn once to erase its old image and once after Update to show the
  // new one.
  for (auto& band : Bands) {
    if (redraw) DrawBand(*band);
    band->Update(x, y, Ortho);
    if (redraw) DrawBand(*band);
  }
}

void TWireManager::DrawBand(const TWireInfo& band) {
  for (IEditorView* editor : Drawing.Editors)
    if (editor) DrawBandIn(band, *editor);
}

void TWireManager::DrawBandIn(const TWireInfo& band, IEditorView& editor) {
  ICanvas& canvas = editor.Canvas();
  // An XOR pen, so a second identical draw restores the pixels underneath.
  canvas.SetPen(TPen{15, kDottedPen, 1, TPenMode::Xor});
  for (int i = 0; i + 1 < band.PointCount; ++i)
    canvas.Line(editor.ScreenX(band.Points[i].X), editor.ScreenY(band.Points[i].Y),
                editor.ScreenX(band.Points[i + 1].X), editor.ScreenY(band.Points[i + 1].Y));
}

void TWireManager::DrawBandsIn(IEditorView& editor) {
  for (auto& band : Bands) DrawBandIn(*band, editor);
}

void TWireManager::DrawBands() {
  for (auto& band : Bands) DrawBand(*band);
}

// Forgets the bands without drawing them.
void TWireManager::Clear() {
  Bands.clear();
  Prepared = false;
}

// Each live unselected wire with one end on a selected element becomes a band from its other end
// to that element. Each unselected symbol touched by the selection, and in ortho mode each such
// dot, gets a band from its contact point.
void TWireManager::PrepareDrag() {
  Clear();
  std::vector<TProperty*> entries = Drawing.Elements->Items();
  for (TProperty* entry : entries) {
    TGraphElement* e = Live(entry);
    if (!e || e->Selected) continue;
    if (TGrWire* w = AsWire(e)) {
      const TPoint ends[2] = {{w->X1, w->Y1}, {w->X2, w->Y2}};
      w->UpdateBounds();
      // An end moves only when everything else touching it moves too.
      bool allSelected[2] = {true, true};
      for (TProperty* other : entries) {
        TGraphElement* o = Live(other);
        if (!o || o == e || o->Selected) continue;
        for (int k = 0; k < 2; ++k) {
          // Only junction dots (in ortho mode) and pins of other elements hold an end down; an
          // unselected wire touching the end does not.
          if (Ortho && AsJunction(o) && SamePoint(AsJunction(o)->X, AsJunction(o)->Y, ends[k].X, ends[k].Y))
            allSelected[k] = false;
          if (!AsWire(o) && !AsJunction(o)) {
            o->UpdateBounds();
            if (o->Bounds.Overlaps(w->Bounds, kCoincide) && PinAt(*o, ends[k].X, ends[k].Y)) allSelected[k] = false;
          }
        }
      }
      int anchorKind = kAnchorFree, movingEnd = 0;
      TGraphElement* anchor = nullptr;
      for (TProperty* other : entries) {
        TGraphElement* o = Live(other);
        if (!o || o == e || !o->Selected) continue;
        for (int k = 0; k < 2; ++k) {
          // When several selected elements touch the ends, the last one found becomes the anchor.
          if (TGrWire* ow = AsWire(o)) {
            if (SamePoint(ow->X1, ow->Y1, ends[k].X, ends[k].Y))
              anchorKind = kAnchorWireStart, anchor = ow, movingEnd = k;
            else if (SamePoint(ow->X2, ow->Y2, ends[k].X, ends[k].Y))
              anchorKind = kAnchorWireEnd, anchor = ow, movingEnd = k;
          } else if (TGrPin* pin = PinAt(*o, ends[k].X, ends[k].Y)) {
            anchorKind = kAnchorPin, anchor = pin, movingEnd = k;
          }
        }
      }
      // A wire whose anchored end is also held by something unselected stays as it is.
      if (!anchor || !allSelected[movingEnd]) continue;
      // The wire becomes a band from its fixed end to the anchor.
      auto band = std::make_unique<TWireInfo>();
      band->Owner = this;
      band->AnchorKind = anchorKind;
      band->AnchorElement = anchor;
      band->Points.fill(ends[1 - movingEnd]);
      // The wire is deleted to a hidden entry, and dots at its old ends are rechecked before the
      // band replaces it.
      Drawing.DeleteElement(entry, true);
      MaintainDots(entry);
      TPoint at = band->AnchorPoint();
      band->Update(at.X, at.Y, Ortho);
      Bands.push_back(std::move(band));
      continue;
    }
    // An unselected symbol (or dot) touched by the selection keeps a band to it.
    bool dot = AsJunction(e) != nullptr;
    // Dots get bands only in ortho mode.
    if (dot && !Ortho) continue;
    for (const TPoint& p : ContactPoints(*e)) {
      for (TProperty* other : entries) {
        TGraphElement* o = Live(other);
        if (!o || o == e || !o->Selected) continue;
        o->UpdateBounds();
        // The widened bounds are a quick test before looking for an exact end or pin.
        if (!o->Bounds.Widened(kCoincide).Contains(p.X, p.Y)) continue;
        int kind = kAnchorFree;
        TGraphElement* anchor = nullptr;
        if (TGrWire* ow = AsWire(o)) {
          if (SamePoint(ow->X1, ow->Y1, p.X, p.Y))
            kind = kAnchorWireStart, anchor = ow;
          else if (SamePoint(ow->X2, ow->Y2, p.X, p.Y))
            kind = kAnchorWireEnd, anchor = ow;
        } else if (TGrPin* pin = PinAt(*o, p.X, p.Y)) {
          kind = kAnchorPin, anchor = pin;
        }
        if (!anchor) continue;
        auto band = std::make_unique<TWireInfo>();
        band->Owner = this;
        band->AnchorKind = kind;
        band->AnchorElement = anchor;
        band->Points.fill(p);
        band->Update(p.X, p.Y, Ortho);
        Bands.push_back(std::move(band));
        // One band per contact point: the first selected element found there is the anchor.
        break;
      }
    }
  }
  Prepared = true;
}

TGrWire* TWireManager::Commit() {
  std::vector<std::unique_ptr<TWireInfo>> bands = std::move(Bands);
  Bands.clear();
  for (auto& band : bands) {
    int legs = band->PointCount - 1;
    // A wire that goes on keeps its last leg as the next band's first.
    if (band->AnchorKind == kAnchorFree && Continue && band->PointCount >= 3) --legs;
    for (int i = 0; i < legs; ++i) {
      const TPoint& a = band->Points[i + 1];
      const TPoint& b = band->Points[i];
      // Each leg becomes a wire from Points[i+1] to Points[i]; CreateWire may still swap the ends,
      // and AfterEdit splits, merges and dots the new wire at once.
      if (TProperty* wire = CreateWire(a.X, a.Y, b.X, b.Y, false)) AfterEdit(wire);
    }
  }
  Clear();
  if (Drawing.Desktop) Drawing.Desktop->RefreshPropertyEditor();
  Drawing.MarkChanged();
  const auto& items = Drawing.Elements->Items();
  // Returns the last live wire in element order, which need not be one created here, or null when
  // there is none.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (TGrWire* w = AsWire(Live(*it))) return w;
  return nullptr;
}

// ---- creating primitives -------------------------------------------------

void TWireManager::RecordCreated(const std::string& name) {
  // Nothing is recorded when the drawing has no undo sink.
  if (Drawing.UndoSink) Drawing.UndoSink->Record({ntl::TUndoKind::Created, Drawing.Elements.get(), name, "", name});
}

TProperty* TWireManager::CreatePrimitive(std::unique_ptr<TGraphElement> element, const char* className,
                                          bool selected) {
  TGraphElement* e = element.get();
  // The properties get the class name and the root's compilation before Expand and StoreFields
  // run.
  if (e->Properties) {
    e->Properties->BaseClass = className;
    e->Properties->ClassKind = 2;
    e->Properties->ShareCompilation(*Drawing.Elements->Root());
  }
  e->Expand();
  e->StoreFields();
  // The name is generated from the class name. If Insert fails, the element has already been
  // handed over, and null comes back with no undo record.
  std::string name = PrimitiveName(*Drawing.Elements, className);
  TProperty* entry = Drawing.Insert(name, std::move(element));
  if (!entry) return nullptr;
  // The new element is bound to the first editor only.
  if (!Drawing.Editors.empty()) e->SetEditor(Drawing.Editors.front());
  if (selected) Drawing.Select(entry);
  e->Show();
  RecordCreated(name);
  return entry;
}

TProperty* TWireManager::CreateWire(Extended x1, Extended y1, Extended x2, Extended y2, bool selected) {
  // Zero-length wires are never created. The end swap happens only when neither coordinate grows:
  // (10,0)-(0,0) becomes (0,0)-(10,0), while a diagonal with one growing coordinate keeps its
  // order.
  if (SamePoint(x1, y1, x2, y2)) return nullptr;
  // Axis-parallel wires always run left to right or bottom to top.
  if (x2 <= x1 && y2 <= y1) std::swap(x1, x2), std::swap(y1, y2);
  auto wire = std::make_unique<TGrWire>();
  wire->X1 = x1, wire->Y1 = y1, wire->X2 = x2, wire->Y2 = y2;
  TProperty* entry = CreatePrimitive(std::move(wire), "Wire", selected);
  // AfterEdit reads CreatedWires to merge the halves that Split makes.
  if (entry) CreatedWires.push_back(entry);
  return entry;
}

TProperty* TWireManager::CreateDot(Extended x, Extended y, bool selected) {
  auto dot = std::make_unique<TGrDot>();
  dot->X = x, dot->Y = y;
  return CreatePrimitive(std::move(dot), "Dot", selected);
}

TProperty* TWireManager::CreateLine(Extended x1, Extended y1, Extended x2, Extended y2) {
  if (SamePoint(x1, y1, x2, y2)) return nullptr;
  auto line = std::make_unique<TGrLine>();
  line->X1 = x1, line->Y1 = y1, line->X2 = x2, line->Y2 = y2;
  return CreatePrimitive(std::move(line), "Line", false);
}

// ---- dots ----------------------------------------------------------------

void TWireManager::MaintainDotsAt(Extended x, Extended y) {
  // Counts wire ends and pins exactly at the point, not wires passing through it. Three wire ends
  // meeting in a T give a dot, two give none, and an existing dot goes when fewer than three
  // contacts remain. A new dot is selected when at least two of its contacts are.
  constexpr int kThreshold = 3;
  int count = 0, selected = 0;
  TProperty* dot = nullptr;
  std::vector<TGraphElement*> counted;
  std::vector<TProperty*> entries = Drawing.Elements->Items();
  for (TProperty* entry : entries) {
    TGraphElement* e = Live(entry);
    if (!e) continue;
    if (TGrWire* w = AsWire(e)) {
      // Zero-length wires met on the way are deleted.
      if (SamePoint(w->X1, w->Y1, w->X2, w->Y2)) {
        Drawing.DeleteElement(entry, false);
        continue;
      }
      if (HasEndAt(*w, x, y)) {
        ++count, counted.push_back(e);
        if (e->Selected) ++selected;
      }
    } else if (TGrDot* d = AsJunction(e)) {
      if (!dot && SamePoint(d->X, d->Y, x, y)) dot = entry;
    } else {
      for (TGrPin* pin : PinsOf(*e))
        if (SamePoint(pin->X, pin->Y, x, y)) {
          ++count, counted.push_back(e);
          if (e->Selected) ++selected;
        }
    }
  }
  if (!dot && count >= kThreshold) {
    CreateDot(x, y, selected >= 2);
  } else if (dot && count < kThreshold) {
    Drawing.DeleteElement(dot, true);
    // The erased disc took a few pixels of its neighbours with it.
    for (TGraphElement* e : counted)
      if (!e->Highlighted) e->Show();
  }
}

// Uses ElementOf rather than Live, so a just-deleted element still clears dots at its old
// contacts.
void TWireManager::MaintainDots(TProperty* entry) {
  TGraphElement* e = TDrawing::ElementOf(entry);
  if (!e) return;
  for (const TPoint& p : ContactPoints(*e)) MaintainDotsAt(p.X, p.Y);
}

// ---- splitting -----------------------------------------------------------

void TWireManager::ReplaceBySplit(TProperty* wireEntry, Extended px, Extended py) {
  TGrWire* w = AsWire(TDrawing::ElementOf(wireEntry));
  if (!w) return;
  bool selected = w->Selected;
  Extended x1 = w->X1, y1 = w->Y1, x2 = w->X2, y2 = w->Y2;
  // The halves keep the wire's selection: (0,0)-(10,0) split at (4,0) gives (0,0)-(4,0) and
  // (4,0)-(10,0).
  ++Drawing.DrawLock;
  Drawing.Deselect(wireEntry);
  --Drawing.DrawLock;
  Drawing.DeleteElement(wireEntry, true);
  CreateWire(x1, y1, px, py, selected);
  CreateWire(px, py, x2, y2, selected);
}

void TWireManager::Split(TProperty* entry) {
  TGraphElement* e = Live(entry);
  // Nesting is capped at kMaxSplitDepth, and TDepth lowers the count on every return.
  if (!e || splitDepth_ >= kMaxSplitDepth) return;
  ++splitDepth_;
  struct TDepth {
    int& depth;
    ~TDepth() { --depth; }
  } depthGuard{splitDepth_};

  std::vector<TProperty*> entries = Drawing.Elements->Items();
  TGrWire* own = AsWire(e);
  // First the element's own wire, split by what ends inside it.
  if (own)
    for (TProperty* other : entries) {
      TGraphElement* o = Live(other);
      if (!o || o == e || AsJunction(o)) continue;
      for (const TPoint& p : ContactPoints(*o))
        if (Inside(*own, p.X, p.Y)) {
          // After this split the own wire is hidden, so the work goes on with the other element,
          // which may cut further wires.
          ReplaceBySplit(entry, p.X, p.Y);
          Split(other);
          return;
        }
    }
  // Then the other wires, split where the element ends inside them.
  if (own || !AsJunction(e))
    for (TProperty* other : entries) {
      TGraphElement* o = Live(other);
      TGrWire* ow = o && o != e ? AsWire(o) : nullptr;
      if (!ow) continue;
      for (const TPoint& p : ContactPoints(*e))
        if (Inside(*ow, p.X, p.Y)) {
          ReplaceBySplit(other, p.X, p.Y);
          // Split runs again for the element's remaining contacts, now that this wire is two.
          Split(entry);
          return;
        }
    }
  // Symbols and dots only need their dots checked.
  if (!own) {
    MaintainDots(entry);
    return;
  }
  // Nothing split: a wire drawn over another one replaces it.
  for (TProperty* other : entries) {
    TGrWire* ow = AsWire(Live(other));
    if (!ow || ow == own) continue;
    // The same ends in either order count as the same wire.
    bool same = (SamePoint(ow->X1, ow->Y1, own->X1, own->Y1) && SamePoint(ow->X2, ow->Y2, own->X2, own->Y2)) ||
                (SamePoint(ow->X1, ow->Y1, own->X2, own->Y2) && SamePoint(ow->X2, ow->Y2, own->X1, own->Y1));
    if (!same) continue;
    ++Drawing.EraseLock;
    Drawing.DeleteElement(other, true);
    --Drawing.EraseLock;
    MaintainDots(entry);
  }
}

// ---- merging -------------------------------------------------------------

TProperty* TWireManager::MergeAt(TProperty* wireEntry, Extended x, Extended y) {
  TGrWire* w = AsWire(Live(wireEntry));
  if (!w) return nullptr;
  TProperty* candidate = nullptr;
  bool touched = false;
  for (TProperty* other : Drawing.Elements->Items()) {
    TGraphElement* o = Live(other);
    if (!o || o == w) continue;
    if (TGrWire* ow = AsWire(o)) {
      if (!HasEndAt(*ow, x, y)) continue;
      if (touched) return nullptr;  // a third end: the joint is a junction
      touched = true;
      // Only a single other wire ending here, collinear with this one, can merge.
      if (Collinear(*w, *ow)) candidate = other;
    } else if (!AsJunction(o) && PinAt(*o, x, y)) {
      // A pin at the joint would end up inside the merged wire and lose its contact.
      return nullptr;
    }
  }
  if (!candidate) return nullptr;
  TGrWire* c = AsWire(TDrawing::ElementOf(candidate));
  bool selected = c->Selected;
  // The merged wire runs from the candidate's far end to this wire's other end, selected as the
  // candidate was: (0,0)-(5,0) and (5,0)-(10,0) joined at (5,0) give (0,0)-(10,0).
  TPoint far = SamePoint(c->X1, c->Y1, x, y) ? TPoint{c->X2, c->Y2} : TPoint{c->X1, c->Y1};
  TPoint otherEnd = SamePoint(w->X1, w->Y1, x, y) ? TPoint{w->X2, w->Y2} : TPoint{w->X1, w->Y1};
  Drawing.DeleteElement(wireEntry, true);
  // Dots are rechecked after each deletion, so a dot at the joint goes as well.
  MaintainDots(wireEntry);
  Drawing.DeleteElement(candidate, true);
  MaintainDots(candidate);
  TProperty* merged = CreateWire(far.X, far.Y, otherEnd.X, otherEnd.Y, selected);
  if (merged) MaintainDots(merged);
  return merged;
}

void TWireManager::Merge(TProperty* wireEntry) {
  TGrWire* w = AsWire(Live(wireEntry));
  if (!w) return;
  TPoint second{w->X2, w->Y2};
  if (TProperty* merged = MergeAt(wireEntry, w->X1, w->Y1)) wireEntry = merged;
  // Read again, since a merge replaces the wire with a new entry.
  w = AsWire(Live(wireEntry));
  if (!w) return;
  // The new wire may run the other way; its end that was the old second end.
  if (SamePoint(w->X1, w->Y1, second.X, second.Y))
    MergeAt(wireEntry, w->X1, w->Y1);
  else
    MergeAt(wireEntry, w->X2, w->Y2);
}

void TWireManager::AfterEdit(TProperty* entry) {
  // CreatedWires is cleared first and copied before the loop, since each Merge appends the wires
  // it creates; halves already merged away fail Merge's Live check.
  CreatedWires.clear();
  Split(entry);
  std::vector<TProperty*> created = CreatedWires;
  for (TProperty* wire : created) Merge(wire);
  // The entry itself is merged only if it holds a wire; Merge ignores it when it has been deleted.
  if (AsWire(TDrawing::ElementOf(entry))) Merge(entry);
  MaintainDots(entry);
}

}  // namespace nodra::schematic
