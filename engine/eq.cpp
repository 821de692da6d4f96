#include "engine/eq.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "modelapi/model_api.h"
#include "ntl/messages.h"
#include "ntl/scaled.h"
#include "ntl/user_interface.h"

namespace nodra::engine {
namespace {

// Keeps relative tests finite at exactly zero.
constexpr Extended kTiny = 1e-4000L;
// Pivots above this size are ordered by Markowitz count first.
constexpr Extended kLargeEntry = 100000;

// Replaces each "%s" of a message text, in order, by the next argument.
std::string Fill(std::string text, const std::vector<std::string>& args) {
  size_t from = 0;
  for (const std::string& arg : args) {
    size_t pos = text.find("%s", from);
    if (pos == std::string::npos) break;
    text.replace(pos, 2, arg);
    from = pos + arg.size();
  }
  return text;
}

// Gives the memory back, not just the contents.
template <typename T>
void Free(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

TEq::TEq() = default;
TEq::~TEq() = default;

Extended TEq::Residual(int32_t) { return 0; }
Extended TEq::Derivative(int32_t, Extended*) { return kNoDerivative; }
bool TEq::CandidateCells(int32_t, std::vector<Extended*>&) { return false; }
bool TEq::FixedDerivatives(int32_t) { return false; }

void TEq::AddUnknown(Extended* cell) {
  if (N() >= kMaxUnknowns) {
    // The work vectors would not hold it: refuse the whole system.
    refused_ = true;
    Status = kStatusTooManyUnknowns;
    return;
  }
  *cell = 0;
  indexOf_.try_emplace(cell, N());
  registered_.push_back(cell);
  unknowns_.push_back(cell);
}

void TEq::ClearUnknowns() {
  Release();
  registered_.clear();
  unknowns_.clear();
  indexOf_.clear();
  refused_ = false;
}

int32_t TEq::IndexOfUnknown(const Extended* cell) const {
  auto it = indexOf_.find(cell);
  return it == indexOf_.end() ? -1 : it->second;
}

int64_t TEq::StructuralEntryCount() const {
  int64_t count = 0;
  for (const TRow& row : rows_) count += row.StructCount;
  return count;
}

void TEq::Release() {
  prepared_ = false;
  unknowns_ = registered_;
  Free(records_);
  Free(rhs_);
  Free(rows_);
  Free(rowAt_);
  Free(posOfRow_);
  Free(structCol_);
  Free(bound_);
  Free(boundValues_);
  Free(pivotValues_);
  factored_ = false;
  Free(fillCol_);
  Free(diagSlot_);
  Free(slotOf_);
  Free(pivotRow_);
  Free(delta_);
  Free(deltaNew_);
  Free(deltaPrev_);
  ForgetPlans();
  compacted_ = false;
  fillIns_ = 0;
  replayed_ = full_ = reused_ = 0;
}

bool TEq::Evaluate() {
  try {
    EvaluateElements();
    return true;
  } catch (...) {
    return false;
  }
}

void TEq::Prepare() {
  Release();
  if (refused_) {
    Status = kStatusTooManyUnknowns;
    return;
  }
  const int32_t n = N();
  records_.assign(n, TUnknownRecord());
  rhs_.assign(n, 0);
  rows_.assign(n, TRow());
  rowAt_.resize(n);
  posOfRow_.resize(n);
  for (int32_t k = 0; k < n; ++k) rowAt_[k] = posOfRow_[k] = k;
  diagSlot_.assign(n, -1);
  pivotValues_.assign(n, 0);
  slotOf_.assign(n, -1);
  delta_.assign(n, 0);
  deltaNew_.assign(n, 0);
  deltaPrev_.assign(n, 0);
  fillCol_.assign(n, {});
  if (!Evaluate()) {
    Status = kStatusResidualFault;
    return;
  }
  FindStructure();
  ChooseOrder();
  structCol_.assign(n, {});
  for (int32_t e = 0; e < n; ++e)
    for (int32_t s = 0; s < rows_[e].StructCount; ++s) structCol_[rows_[e].Col[s]].push_back({e, s});
  BindEntries();
  prepared_ = true;
}

// Asks every derivative once. Any answer but the structural zero is an
// entry, even an exact 0.0; the answers are also the first values. Where the
// derived class names an equation's cells only those are asked, in column
// order, which finds the same row as asking every unknown.
void TEq::FindStructure() {
  const int32_t n = N();
  // A cell registered twice has two columns but one index: ask everything.
  const bool indexed = static_cast<int32_t>(indexOf_.size()) == n;
  std::vector<Extended*> cells;
  std::vector<int32_t> columns;
  for (int32_t e = 0; e < n; ++e) {
    TRow& row = rows_[e];
    auto ask = [&](int32_t j) {
      Extended d = LookupDerivative(e, j);
      if (IsStructuralZero(d)) return;
      row.Col.push_back(j);
      row.Value.push_back(d);
    };
    cells.clear();
    if (indexed && CandidateCells(e + 1, cells) && AnswersOnlyForItsCells(e)) {
      columns.clear();
      for (const Extended* cell : cells)
        if (auto it = indexOf_.find(cell); it != indexOf_.end()) columns.push_back(it->second);
      std::sort(columns.begin(), columns.end());
      columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
      for (int32_t j : columns) ask(j);
    } else {
      for (int32_t j = 0; j < n; ++j) ask(j);
    }
    row.StructCount = row.Used = static_cast<int32_t>(row.Col.size());
  }
}

// An equation that answers anything but the structural zero for a cell
// outside the system may answer so for any unknown: it gets the full search.
bool TEq::AnswersOnlyForItsCells(int32_t eq) {
  try {
    return IsStructuralZero(Derivative(eq + 1, &probe_));
  } catch (...) {
    return false;
  }
}

// One-time working order. For each position k the candidates are the entries
// of the rows and columns not yet placed. Entries larger than kLargeEntry win
// by the smallest Markowitz count (taken once, from the first values), then
// the largest magnitude; without any, the largest magnitude wins, and exact
// ties of magnitude go to the smallest Markowitz count of the rows and
// columns still to be placed, fill-ins of the placed pivots included.
// Keeping the first of equal entries instead would order a network of equal
// resistors band by band, which fills in quadratically more than picking
// the sparsest. Remaining ties go to the first entry in scan order (working
// row position, then storage order). Candidates are kept in ordered sets so
// each position costs a logarithmic lookup instead of a scan.
void TEq::ChooseOrder() {
  const int32_t n = N();
  std::vector<int32_t> colAt(n), posOfCol(n);
  for (int32_t c = 0; c < n; ++c) colAt[c] = posOfCol[c] = c;
  std::vector<std::vector<TSlot>> colEntries(n);  // by registration column
  // The pattern of the rows and columns not yet placed, by equation and
  // registration column, growing by the fill-ins each placed pivot causes.
  std::vector<std::vector<int32_t>> activeCols(n), activeRows(n);
  for (int32_t e = 0; e < n; ++e) {
    const TRow& row = rows_[e];
    for (int32_t s = 0; s < row.Used; ++s) {
      colEntries[row.Col[s]].push_back({e, s});
      activeCols[e].push_back(row.Col[s]);
      activeRows[row.Col[s]].push_back(e);
    }
  }

  struct TCandidate {
    int32_t Count;
    Extended Magnitude;
    int32_t Pos;
    int32_t Slot;
    int32_t Eq;
  };
  auto largeFirst = [](const TCandidate& a, const TCandidate& b) {
    if (a.Count != b.Count) return a.Count < b.Count;
    if (a.Magnitude != b.Magnitude) return a.Magnitude > b.Magnitude;
    if (a.Pos != b.Pos) return a.Pos < b.Pos;
    return a.Slot < b.Slot;
  };
  auto smallFirst = [](const TCandidate& a, const TCandidate& b) {
    if (a.Magnitude != b.Magnitude) return a.Magnitude > b.Magnitude;
    if (a.Count != b.Count) return a.Count < b.Count;
    if (a.Pos != b.Pos) return a.Pos < b.Pos;
    return a.Slot < b.Slot;
  };
  std::set<TCandidate, decltype(largeFirst)> large(largeFirst);
  std::set<TCandidate, decltype(smallFirst)> small(smallFirst);

  // The count each candidate is keyed by: fixed for large entries, kept up
  // to date for the others.
  auto markowitz = [&](int32_t e, int32_t c) {
    return (static_cast<int32_t>(activeCols[e].size()) - 1) * (static_cast<int32_t>(activeRows[c].size()) - 1);
  };
  std::vector<std::vector<int32_t>> count(n);
  std::vector<std::vector<char>> inSet(n);
  for (int32_t e = 0; e < n; ++e) {
    const TRow& row = rows_[e];
    count[e].resize(row.Used);
    inSet[e].assign(row.Used, 0);
    for (int32_t s = 0; s < row.Used; ++s) count[e][s] = markowitz(e, row.Col[s]);
  }
  auto candidate = [&](int32_t e, int32_t s) {
    return TCandidate{count[e][s], std::fabs(rows_[e].Value[s]), posOfRow_[e], s, e};
  };
  auto insert = [&](int32_t e, int32_t s) {
    TCandidate c = candidate(e, s);
    if (std::isnan(c.Magnitude)) return;  // never chosen; keeps the sets ordered
    if (c.Magnitude > kLargeEntry)
      large.insert(c);
    else
      small.insert(c);
    inSet[e][s] = 1;
  };
  auto erase = [&](int32_t e, int32_t s) {
    if (!inSet[e][s]) return;
    TCandidate c = candidate(e, s);
    if (c.Magnitude > kLargeEntry)
      large.erase(c);
    else
      small.erase(c);
    inSet[e][s] = 0;
  };
  auto recount = [&](int32_t e, int32_t s) {
    if (!inSet[e][s] || std::fabs(rows_[e].Value[s]) > kLargeEntry) return;
    const int32_t fresh = markowitz(e, rows_[e].Col[s]);
    if (fresh == count[e][s]) return;
    erase(e, s);
    count[e][s] = fresh;
    insert(e, s);
  };
  auto removeOne = [](std::vector<int32_t>& list, int32_t value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  for (int32_t e = 0; e < n; ++e)
    for (int32_t s = 0; s < rows_[e].Used; ++s) insert(e, s);

  std::vector<int32_t> moved, touchedRows, touchedCols;
  std::vector<int32_t> mark(n, -1);  // per registration column: the row last merged into
  for (int32_t k = 0; k < n; ++k) {
    const TCandidate* choice = nullptr;
    if (!large.empty())
      choice = &*large.begin();
    else if (!small.empty() && small.begin()->Magnitude > 0)
      choice = &*small.begin();
    if (choice) {
      const int32_t eq = choice->Eq;
      const int32_t p = choice->Pos;
      const int32_t q = posOfCol[rows_[eq].Col[choice->Slot]];
      if (p != k) {
        // The chosen row is placed at k and leaves the candidates; the row
        // at k moves to p and its candidates are re-keyed at the new position.
        for (int32_t s = 0; s < rows_[eq].Used; ++s) erase(eq, s);
        const int32_t other = rowAt_[k];
        moved.clear();
        for (int32_t s = 0; s < rows_[other].Used; ++s)
          if (inSet[other][s]) {
            erase(other, s);
            moved.push_back(s);
          }
        std::swap(rowAt_[k], rowAt_[p]);
        posOfRow_[eq] = k;
        posOfRow_[other] = p;
        for (int32_t s : moved) insert(other, s);
      }
      if (q != k) {
        std::swap(colAt[k], colAt[q]);
        posOfCol[colAt[k]] = k;
        posOfCol[colAt[q]] = q;
      }
    }
    // Row and column k are placed: they are no longer candidates.
    const int32_t placedRow = rowAt_[k];
    const int32_t placedCol = colAt[k];
    for (int32_t s = 0; s < rows_[placedRow].Used; ++s) erase(placedRow, s);
    for (const TSlot& slot : colEntries[placedCol]) erase(slot.Eq, slot.Slot);

    // The rest of the pattern after eliminating with the placed pivot: the
    // rows with an entry in its column take the pivot row's columns.
    const bool pivoted = choice != nullptr;
    std::vector<int32_t>& pivotCols = activeCols[placedRow];
    touchedRows.clear();
    for (int32_t e : activeRows[placedCol])
      if (e != placedRow) touchedRows.push_back(e);
    touchedCols.clear();
    for (int32_t c : pivotCols)
      if (c != placedCol) touchedCols.push_back(c);
    for (int32_t e : touchedRows) {
      std::vector<int32_t>& cols = activeCols[e];
      removeOne(cols, placedCol);
      if (!pivoted) continue;
      for (int32_t c : cols) mark[c] = e;
      for (int32_t c : touchedCols)
        if (mark[c] != e) {
          cols.push_back(c);
          activeRows[c].push_back(e);
        }
    }
    for (int32_t c : touchedCols) removeOne(activeRows[c], placedRow);
    std::vector<int32_t>().swap(pivotCols);
    std::vector<int32_t>().swap(activeRows[placedCol]);
    for (int32_t e : touchedRows)
      for (int32_t s = 0; s < rows_[e].Used; ++s) recount(e, s);
    for (int32_t c : touchedCols)
      for (const TSlot& slot : colEntries[c]) recount(slot.Eq, slot.Slot);
  }

  for (int32_t k = 0; k < n; ++k) unknowns_[k] = registered_[colAt[k]];
  for (TRow& row : rows_)
    for (int32_t s = 0; s < row.Used; ++s) row.Col[s] = posOfCol[row.Col[s]];
}

Extended TEq::LookupDerivative(int32_t eq, int32_t column) {
  Extended d;
  try {
    d = Derivative(eq + 1, unknowns_[column]);
  } catch (...) {
    d = kNoDerivative;
  }
  if (!IsNoDerivative(d)) return d;
  CheckMissingDerivative(eq, column);
  return 0;
}

// A model without this derivative gets 0 in the matrix; a central difference
// tells whether that 0 is plausible and reports the model otherwise.
void TEq::CheckMissingDerivative(int32_t eq, int32_t column) {
  Extended* cell = unknowns_[column];
  const Extended x = *cell;
  Extended h = x / 1e6L + 1e-10L;
  Extended d = 0, r1 = 0, r2 = 0;
  bool failed = false;
  try {
    for (int attempt = 0; attempt < 4; ++attempt) {
      h = 10 * h;
      *cell = x + h;
      EvaluateElements();
      r1 = Residual(eq + 1);
      *cell = x - h;
      EvaluateElements();
      r2 = Residual(eq + 1);
      d = (r1 - r2) / (2 * h);
      const Extended ratio = std::fabs(d) / (0 + kTiny);
      if (std::fabs(ratio - 1) <= 0.1L || d <= 1e-10L) break;
    }
  } catch (...) {
    failed = true;  // an element that cannot be evaluated off its point tells nothing
  }
  if (!failed && d > 1e-10L && ui_) {
    char address[32];
    std::snprintf(address, sizeof address, "%08" PRIXPTR, reinterpret_cast<uintptr_t>(cell));
    auto g = [](Extended v) { return ntl::FormatGeneral(v, 15); };
    ui_->ShowMessage(Fill(Msg(kMsgDerivativeCheck),
                          {g(0), g(d), std::to_string(eq + 1), std::to_string(column + 1), address,
                           g(r1), g(r2), g(x), g(h)}),
                     TMsgKind::Error);
  }
  *cell = x;
  Evaluate();
}

// Values at the present cells, asked through the entries bound once per
// structure, in the order of the rows from the last and their entries from
// the last. While the rows hold a complete elimination the values are only
// compared with those it was made from; from the first that differs on
// they go into the rows.
bool TEq::Refill() {
  const size_t count = bound_.size();
  size_t i = 0;
  if (factored_) {
    bool same = true;
    for (; same && i < count; ++i) {
      if (bound_[i].Fixed) continue;
      const Extended d = BoundDerivative(i);
      // Equal nonzero values have equal bits; zeros may differ in sign.
      const Extended last = boundValues_[i];
      if (!(d == last && (d != 0 || SameCellValue(d, last)))) {
        boundValues_[i] = d;
        same = false;
      }
    }
    if (same) return false;
  }
  LoadValues(i);
  for (; i < count; ++i) {
    const TBoundEntry& entry = bound_[i];
    if (!entry.Fixed) boundValues_[i] = BoundDerivative(i);
    rows_[entry.Eq].Value[entry.Slot] = boundValues_[i];
  }
  return true;
}

Extended TEq::BoundDerivative(size_t i) {
  const TBoundEntry& entry = bound_[i];
  Extended d;
  try {
    d = Derivative(entry.Eq + 1, entry.Cell);
  } catch (...) {
    d = kNoDerivative;
  }
  if (IsNoDerivative(d)) {
    CheckMissingDerivative(entry.Eq, rows_[entry.Eq].Col[entry.Slot]);
    d = 0;
  }
  return d;
}

void TEq::LoadValues(size_t count) {
  factored_ = false;
  for (TRow& row : rows_) row.Used = row.StructCount;
  for (size_t i = 0; i < count; ++i) rows_[bound_[i].Eq].Value[bound_[i].Slot] = boundValues_[i];
}

// The rows hold the structure search's answers, which fixed equations keep.
void TEq::BindEntries() {
  bound_.clear();
  boundValues_.clear();
  for (int32_t e = N() - 1; e >= 0; --e) {
    const TRow& row = rows_[e];
    const bool fixed = FixedDerivatives(e + 1);
    for (int32_t s = row.StructCount - 1; s >= 0; --s) {
      bound_.push_back({e, s, unknowns_[row.Col[s]], fixed});
      boundValues_.push_back(row.Value[s]);
    }
  }
  factored_ = false;
}

bool TEq::ComputeResiduals() {
  try {
    for (int32_t e = N() - 1; e >= 0; --e) {
      const Extended r = Residual(e + 1);
      if (!std::isfinite(r)) return false;
      rhs_[e] = r;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// Solves J·Δ = −F from the eliminated rows. The active plan, when the
// elimination followed one to the end, lists each pivot row's slots right of
// its pivot in storage order, and upper_ holds their values: the same terms
// in the same order as the scan, read from flat lists.
void TEq::BackSubstitute() {
  const int32_t n = N();
  const TPlan* plan =
      active_ >= 0 && static_cast<int32_t>(plans_[active_].Steps.size()) == n - 1 ? &plans_[active_] : nullptr;
  for (int32_t k = n - 1; k >= 0; --k) {
    const int32_t eq = rowAt_[k];
    const TRow& row = rows_[eq];
    Extended s = rhs_[eq];
    if (plan && k + 1 < n) {
      const int32_t* col = plan->PivotCol.data();
      const Extended* u = upper_.data();
      for (int32_t i = k > 0 ? plan->Steps[k - 1].PivotEnd : 0; i < plan->Steps[k].PivotEnd; ++i)
        s += u[i] * delta_[col[i]];
    } else {
      for (int32_t i = 0; i < row.Used; ++i)
        if (row.Col[i] > k) s += row.Value[i] * delta_[row.Col[i]];
    }
    deltaPrev_[k] = delta_[k];
    // A normalised pivot is exactly 1 (x/x), and -s/1 is -s to the bit.
    const Extended diagonal = row.Value[diagSlot_[k]];
    const Extended step = diagonal == 1 ? -s : -s / diagonal;
    if (!std::isfinite(step)) {
      Status = kStatusLastPivot;
      return;
    }
    deltaNew_[k] = step;
    delta_[k] = step;
  }
}

// Applies the (damped) steps and tests convergence; true when every tested
// unknown passed.
bool TEq::UpdateUnknowns(int32_t iteration, bool damping) {
  const Extended attenF = config_.ATTEN_F, attenR = config_.ATTEN_R;
  const Extended relTol = config_.RELTOL, absTol = config_.ABSTOL;
  bool converged = true;
  for (int32_t k = 0; k < N(); ++k) {
    Extended* cell = unknowns_[k];
    const Extended v = *cell;
    if (iteration > 5 && damping) {
      const Extended prev = deltaPrev_[k];
      Extended& step = delta_[k];
      if ((prev > 0 && step > 0) || (prev < 0 && step < 0)) {
        if (std::fabs(step) > std::fabs(prev * attenF)) step = prev * attenF;
      } else if (std::fabs(step) > std::fabs(prev * attenR)) {
        step = -prev * attenR;
      }
    }
    const Extended updated = v + delta_[k];
    *cell = updated;
    records_[k].Converged = true;
    // Once one unknown failed, the others are tested only near the limit,
    // so that the marks are exact when the limit is hit.
    if (!converged && iteration <= MaxIterations - 2) continue;
    // The test judges the undamped step.
    const Extended full = deltaNew_[k];
    // The absolute test first: a step that passes it needs no division.
    const bool passed = std::fabs(full) <= absTol ||
                        (std::fabs((std::fabs(v) + kTiny) / (std::fabs(v + full) + kTiny) - 1) <= relTol &&
                         updated * v >= 0);
    if (!passed) {
      records_[k].Converged = false;
      converged = false;
    }
  }
  return converged;
}

void TEq::Solve() {
  if (refused_) {
    Status = kStatusTooManyUnknowns;
    return;
  }
  if (!prepared_) {
    Status = kStatusOk;
    Prepare();
    if (!prepared_) return;
  }
  std::fill(delta_.begin(), delta_.end(), 0);
  Status = kStatusOk;
  Iterations = 0;
  Iterate();
}

void TEq::Iterate() {
  bool damping = config_.ATTEN;
  bool converged = false;
  do {
    ++Iterations;
    for (int32_t k = 0; k < N(); ++k) records_[k].Start = *unknowns_[k];
    if (!Evaluate() || !ComputeResiduals()) {
      Status = kStatusResidualFault;
      return;
    }
    if (Refill()) {
      Eliminate();
    } else if (!EliminateRhs()) {
      LoadValues(bound_.size());
      Eliminate();
    }
    if (Status != kStatusOk) return;
    BackSubstitute();
    if (Status != kStatusOk) return;
    converged = UpdateUnknowns(Iterations, damping);
    if (converged && damping) {
      // One more iteration without damping before success.
      converged = false;
      damping = false;
    }
  } while ((Iterations <= MaxIterations && !converged) || Iterations < MinIterations);
  // Convergence on the very iteration past the limit still counts.
  Status = converged ? kStatusOk : kStatusIterationLimit;
}

void TEq::RandomRestart(Extended spread) {
  Status = kStatusOk;
  if (refused_) {
    Status = kStatusTooManyUnknowns;
    return;
  }
  if (!prepared_) {
    Prepare();
    if (!prepared_) return;
  }
  for (int32_t k = 0; k < N(); ++k) {
    if (records_[k].Converged) {
      *unknowns_[k] = records_[k].Start;
    } else {
      // Uniform in [0, 1): 63 random bits fit the extended mantissa exactly.
      const Extended u = std::ldexp(static_cast<Extended>(random_() >> 1), -63);
      *unknowns_[k] = spread * (2 * u - 1);
    }
  }
  Solve();
}

}  // namespace nodra::engine
