#pragma once
// The coordinates bar without its widget: the six cursor fields with the
// marks typing sets, "Zastosuj", the tracing and search buttons and their
// states. It works on one graph window through ICursorTarget.

#include <array>
#include <cstdint>
#include <string>

#include "ntl/extended.h"
#include "results/cursor_search.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::results {

// What the bar needs of a graph window.
class ICursorTarget {
 public:
  virtual ~ICursorTarget() = default;
  virtual int32_t FormulaCount() const = 0;
  virtual int32_t SelectedFormula() const = 0;  // −1 for none
  virtual void SelectFormula(int32_t index) = 0;
  virtual const TPlotCursors& Cursors() const = 0;
  virtual bool LogXAxis() const = 0;
  // The window's MoveCursor, reading how cursor 1 moves from the marks.
  virtual void MoveCursor(Extended x1, Extended y1, Extended x2, Extended y2, TMoveMarks marks) = 0;
  // Cursor 1 onto the selected curve at its present X1.
  virtual void SnapCursor() = 0;
  // FindExtremum over the selected curve of the chosen run.
  virtual bool Search(TSearchMode mode) = 0;
  virtual void Activate() = 0;
};

enum class TCoordField : uint8_t { X1, Y1, X2, Y2, DeltaX, DeltaY };
inline constexpr int kCoordFieldCount = 6;

struct TCoordButtons {
  bool ControlsEnabled = false;  // the six fields, "Zastosuj" and the buttons
  bool TracingEnabled = false;
  bool TracingDown = false;
  bool SearchEnabled = false;  // "Maksimum", "Minimum", "Zbocze"
  bool SlopeVisible = false;   // the dy/dx panel
  bool operator==(const TCoordButtons&) const = default;
};

class TCoordinatesModel {
 public:
  std::array<std::string, kCoordFieldCount> Fields;
  std::string SlopeText = "?";
  TMoveMarks Marks;  // horizontal: X1 typed or left/right keys; vertical: Y1 typed or up/down keys
  bool DeltaXMark = false, DeltaYMark = false;
  bool Full = true;  // "Pełny"; "Skrócony" shows the buttons and XY1 only

  ICursorTarget* Target() const { return target_; }
  // A new target (null: none); fills the fields from it.
  void SetTarget(ICursorTarget* target);

  // The user typed into a field: the text and its mark.
  void Edit(TCoordField field, const std::string& text);
  // The target's cursors into the fields (X, Y and the differences with 6
  // digits, the slope with 4).
  void Fill();
  TCoordButtons Buttons() const;
  bool FieldVisible(TCoordField field) const;

  // "Zastosuj": false (and nothing changes) when a field cannot be read or
  // an X is not positive on a logarithmic axis; the message went to ui.
  bool Apply(IUserInterface& ui);
  // The tracing button: select the first formula, or clear the selection.
  void ToggleTracing();
  // "Maksimum", "Minimum", "Zbocze": false when nothing was found.
  bool Search(TSearchMode mode);
  // An arrow key in the graph window: left/right move along X, up/down along Y.
  void ArrowKey(bool horizontal);

  std::string& Field(TCoordField f) { return Fields[static_cast<std::size_t>(f)]; }
  const std::string& Field(TCoordField f) const { return Fields[static_cast<std::size_t>(f)]; }

 private:
  ICursorTarget* target_ = nullptr;
};

}  // namespace nodra::results
