/*
 * Step description and pin-voltage predictor shared by the semiconductor models.
 */
#include "partica/device_support.h"

namespace nodra::partica {

TTimeStep CurrentTimeStep(TAbstractElement& model) {
  TTimeStep step;
  step.transient = model.AnalysisKind() == kKindTransient;
  // Outside a transient the defaults hold: inactive, h = 0, order 1.
  if (!step.transient) return step;
  const Extended now = model.CurrentX();
  const Extended before = model.HistoryX(1);
  step.active = now != before;
  step.h = now - before;
  // Any order other than 2 counts as first order.
  step.order = model.IntegrationOrder() == 2 ? 2 : 1;
  return step;
}

void PredictCells(TAbstractElement& model, Extended* const* cells, std::size_t count,
                  Extended w1, Extended w2, Extended w3) {
  for (std::size_t k = 0; k < count; ++k) {
    Extended* cell = cells[k];
    // Null cells are skipped.
    if (!cell) continue;
    const Extended x1 = model.HistoryValue(cell, 1);
    const Extended x2 = model.HistoryValue(cell, 2);
    // A constant history is returned as x1 unchanged, so rounding in the weighted sum cannot move
    // it.
    const Extended x3 = model.HistoryValue(cell, 3);
    *cell = (x1 == x2 && x2 == x3) ? x1 : w1 * x1 + w2 * x2 + w3 * x3;
  }
}

}  // namespace nodra::partica
