#pragma once
// Keeps the wiring of a schematic consistent while it is edited: wires meet
// only at their end points (an end or a pin landing inside a wire splits it),
// collinear wires meeting end to end with nothing else there become one,
// duplicates and zero-length wires go, and a junction dot marks every point
// where three or more ends meet. It also owns the rubber bands that follow
// the cursor while a wire is drawn or a selection is dragged.

#include <array>
#include <memory>
#include <vector>

#include "ntl/extended.h"
#include "ntl/property.h"
#include "schematic/geometry.h"
#include "schematic/undo_buffer.h"

namespace nodra::schematic {

class TDrawing;
class TGraphElement;
class TGrWire;
class TWireManager;

// What the moving end of a band follows.
inline constexpr int kAnchorFree = 0;       // a new wire: the cursor
inline constexpr int kAnchorPin = 1;        // a symbol pin
inline constexpr int kAnchorWireStart = 2;  // the first end of a wire
inline constexpr int kAnchorWireEnd = 3;    // the second end of a wire

// One rubber band: a polyline from its fixed end (point 0).
struct TWireInfo {
  static constexpr int kMaxPoints = 16;
  int AnchorKind = kAnchorFree;
  TGraphElement* AnchorElement = nullptr;  // the pin or wire followed (kinds 1 to 3)
  int PointCount = 2;                      // 2 straight, 3 with one corner
  std::array<TPoint, kMaxPoints> Points{};
  TWireManager* Owner = nullptr;

  // The point the moving end follows: the pin, or the anchored wire end.
  TPoint AnchorPoint() const;
  // The corner and the moving end for the free point (x, y).
  void Update(Extended x, Extended y, bool ortho);
};

class TWireManager {
 public:
  explicit TWireManager(TDrawing& drawing) : Drawing(drawing) {}

  // A new wire band starting at Anchor.
  void StartWire();
  void UpdateBands(Extended x, Extended y, bool redraw);
  void DrawBands();
  void EraseBands() { DrawBands(); }  // XOR: drawing again erases
  // The bands in one window only (after it painted itself anew).
  void DrawBandsIn(IEditorView& editor);
  // Bands that keep wires attached to the selection while it is dragged.
  void PrepareDrag();
  // Every band becomes wires; returns the drawing's last wire.
  TGrWire* Commit();
  void Clear();

  // Split, merge and dot maintenance around one element just created or moved.
  void AfterEdit(ntl::TProperty* entry);
  void MaintainDots(ntl::TProperty* entry);
  void MaintainDotsAt(Extended x, Extended y);
  // Where other things connect to an element: a wire's ends, a symbol's pins, a junction's point.
  static std::vector<TPoint> ContactPoints(TGraphElement& element);
  void Split(ntl::TProperty* entry);
  void Merge(ntl::TProperty* wireEntry);
  // nullptr when the ends coincide.
  ntl::TProperty* CreateWire(Extended x1, Extended y1, Extended x2, Extended y2, bool selected);
  ntl::TProperty* CreateDot(Extended x, Extended y, bool selected);
  // A plain line with default properties (class Line, the first free Line name); nullptr when the ends coincide.
  ntl::TProperty* CreateLine(Extended x1, Extended y1, Extended x2, Extended y2);

  TDrawing& Drawing;
  std::vector<std::unique_ptr<TWireInfo>> Bands;
  bool Prepared = false;
  TPoint Anchor;
  std::vector<ntl::TProperty*> CreatedWires;  // made by the last split, for the merge pass
  bool Continue = false;                      // the wire being drawn goes on after this click
  bool Ortho = true;                          // bands run in horizontal and vertical legs

 private:
  bool SplitWireBy(ntl::TProperty* wireEntry, ntl::TProperty* by);
  void ReplaceBySplit(ntl::TProperty* wireEntry, Extended px, Extended py);
  // One merge at the wire's end at (x, y); the new wire, or nullptr when none happened.
  ntl::TProperty* MergeAt(ntl::TProperty* wireEntry, Extended x, Extended y);
  ntl::TProperty* CreatePrimitive(std::unique_ptr<TGraphElement> element, const char* className, bool selected);
  void RecordCreated(const std::string& name);
  void DrawBand(const TWireInfo& band);
  static void DrawBandIn(const TWireInfo& band, IEditorView& editor);
  int splitDepth_ = 0;
};

}  // namespace nodra::schematic
