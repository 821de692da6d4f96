/*
 * Keeps the bar's six text fields in step with one target window. Fill writes the target's cursors
 * into them, Edit records typing together with marks for which coordinate moved, and Apply parses
 * every field and hands one move to the target before it clears the marks and fills again. Buttons
 * derives every enabled state from the target's formula count and selection, and Search relies on
 * it. Without a target, SetTarget, Fill, Apply and ToggleTracing change nothing, and Buttons
 * reports every state off.
 */
#include "results/coordinates_model.h"

#include <optional>

#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"
#include "results/measure_messages.h"

namespace nodra::results {

void TCoordinatesModel::SetTarget(ICursorTarget* target) {
  target_ = target;
  Fill();
}

void TCoordinatesModel::Edit(TCoordField field, const std::string& text) {
  Field(field) = text;
  switch (field) {
    case TCoordField::X1: Marks.Horizontal = true; break;
    case TCoordField::Y1: Marks.Vertical = true; break;
    case TCoordField::DeltaX: DeltaXMark = true; break;
    case TCoordField::DeltaY: DeltaYMark = true; break;
    default: break;
  }
}

void TCoordinatesModel::Fill() {
  if (!target_) return;
  const TPlotCursors& c = target_->Cursors();
  // The order follows TCoordField, so the last two are the differences: X1 = 5 with X2 = 3 shows
  // DeltaX 2.
  const Extended values[kCoordFieldCount] = {c.X1, c.Y1, c.X2, c.Y2, c.X1 - c.X2, c.Y1 - c.Y2};
  for (int i = 0; i < kCoordFieldCount; ++i) Fields[static_cast<std::size_t>(i)] = ntl::FormatScaled(values[i], 6);
  SlopeText = c.Slope ? ntl::FormatScaled(*c.Slope, 4) : "?";
}

TCoordButtons TCoordinatesModel::Buttons() const {
  TCoordButtons b;
  if (!target_) return b;
  b.ControlsEnabled = true;
  b.TracingEnabled = target_->FormulaCount() > 0;
  b.TracingDown = b.TracingEnabled && target_->SelectedFormula() >= 0;
  b.SearchEnabled = b.TracingDown;
  b.SlopeVisible = b.TracingDown && Full;
  return b;
}

bool TCoordinatesModel::FieldVisible(TCoordField field) const {
  return Full || field == TCoordField::X1 || field == TCoordField::Y1;
}

bool TCoordinatesModel::Apply(IUserInterface& ui) {
  if (!target_) return false;
  Extended v[kCoordFieldCount];
  for (int i = 0; i < kCoordFieldCount; ++i) {
    std::optional<Extended> read = ntl::ParseScaledField(Fields[static_cast<std::size_t>(i)]);
    if (!read) {
      ui.ShowMessage(Msg(kMsgBadCursorValues), TMsgKind::Error);
      return false;
    }
    v[i] = *read;
  }
  // These are references into v, so the assignments to x2 and y2 below replace the parsed X2 and
  // Y2.
  auto& [x1, y1, x2, y2, dx, dy] = v;
  if (target_->LogXAxis() && (x1 <= 0 || x2 <= 0)) {
    ui.ShowMessage(Msg(kMsgLogAxisX), TMsgKind::Error);
    return false;
  }
  // A typed difference wins over a typed X2 and Y2: X1 = 5 with DeltaX = 2 gives X2 = 3, and that
  // value must pass the log-axis check again.
  if (DeltaXMark || DeltaYMark) {
    x2 = x1 - dx;
    y2 = y1 - dy;
    if (target_->LogXAxis() && x2 <= 0) {
      ui.ShowMessage(Msg(kMsgLogAxisX), TMsgKind::Error);
      return false;
    }
  }
  target_->MoveCursor(x1, y1, x2, y2, Marks);
  target_->Activate();
  // The marks are cleared only after a successful move, and the refill shows where the target
  // actually put the cursors.
  Marks = {};
  DeltaXMark = DeltaYMark = false;
  Fill();
  return true;
}

void TCoordinatesModel::ToggleTracing() {
  if (!target_ || target_->FormulaCount() == 0) return;
  if (target_->SelectedFormula() < 0) {
    target_->SelectFormula(0);
    Marks = {};
  } else {
    target_->SelectFormula(-1);
  }
  if (Buttons().TracingDown) target_->SnapCursor();
  Fill();
}

bool TCoordinatesModel::Search(TSearchMode mode) {
  // SearchEnabled is false without a target, so target_ is non-null past this check.
  if (!Buttons().SearchEnabled) return false;
  const bool found = target_->Search(mode);
  Fill();
  return found;
}

void TCoordinatesModel::ArrowKey(bool horizontal) {
  Marks.Horizontal = horizontal;
  Marks.Vertical = !horizontal;
}

}  // namespace nodra::results
