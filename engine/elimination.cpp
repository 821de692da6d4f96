// The elimination of TEq: Gaussian elimination with partial pivoting down
// the working order, and its replay. The fill-ins and updates of an
// elimination follow from its pivot rows alone, so while every step picks
// the pivot row a recorded elimination picked, the recorded slots are
// replayed with the same arithmetic in the same order: the results are
// those of the full algorithm to the bit, without searching rows or
// discovering fill-ins. Where a pivot row differs the full algorithm takes
// over from that step and records the rest.

#include <algorithm>
#include <cmath>

#include "engine/eq.h"

namespace nodra::engine {
namespace {

constexpr Extended kSmallestLastPivot = 1e-100L;
// Plans kept per structure, and the largest one (entries of its flat lists):
// a system that fills in that much spends its time in the updates anyway.
constexpr size_t kMaxPlans = 4;
constexpr size_t kPlanLimit = size_t{1} << 24;

template <typename T>
void Free(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

void TEq::Eliminate() {
  const int32_t n = N();
  int32_t from = 0;
  tied_ = false;
  if (n < 2) {
    fillIns_ = 0;  // nothing to eliminate
  } else if (ReplayEliminations && active_ >= 0) {
    from = Replay();
  } else {
    for (auto& list : fillCol_) list.clear();
    fillIns_ = 0;
    active_ = -1;
    if (ReplayEliminations && !planTooLarge_) StartPlan(-1, 0);
  }
  if (n < 2) {
    ++full_;
  } else if (from < n - 1) {
    ++full_;
    EliminateFrom(from);
  } else {
    ++replayed_;
  }
  if (Status == kStatusOk) CheckLastPivot();
  if (Status == kStatusOk && !compacted_) {
    compacted_ = true;
    CompactRows();
  }
  // The right-hand side alone can go through the recorded steps again.
  factored_ = Status == kStatusOk && ReplayEliminations && n >= 2 && active_ >= 0 &&
              static_cast<int32_t>(plans_[active_].Steps.size()) == n - 1;
}

bool TEq::EliminateRhs() {
  if (!factored_) return false;
  const TPlan& plan = plans_[active_];
  const int32_t n = N();
  // Every pivot row stands at its step's position. Without equal
  // magnitudes the same values pick the same pivots wherever the rows
  // stand; with them the search runs again, over the pivot's value before it
  // was normalised and the targets' entries in its column (which no later
  // step touches). Picking the same pivots again exchanges no rows.
  if (tied_) {
    for (int32_t k = 0; k + 1 < n; ++k) {
      const TPlanStep& step = plan.Steps[k];
      TPivot pivot{step.PivotEq, step.PivotSlot, k, std::fabs(pivotValues_[k])};
      if (std::isnan(pivot.Magnitude) || !SearchTargets(plan, k, pivot) || pivot.Eq != step.PivotEq) return false;
    }
  }
  ++reused_;
  for (int32_t k = 0; k + 1 < n; ++k) {
    const TPlanStep& step = plan.Steps[k];
    const Extended p = pivotValues_[k];
    if (p != 1) rhs_[step.PivotEq] /= p;
    const Extended pivotRhs = rhs_[step.PivotEq];
    for (int32_t t = k > 0 ? plan.Steps[k - 1].TargetEnd : 0; t < step.TargetEnd; ++t) {
      const TPlanTarget& target = plan.Targets[t];
      const Extended a = rows_[target.Eq].Value[target.ASlot];
      rhs_[target.Eq] = rhs_[target.Eq] - a * pivotRhs;
    }
  }
  return true;
}

// The rows were allocated one by one as the structure was found and grew
// with their fill-ins, so they lie across the heap in equation order. The
// eliminations walk them in working order: fresh copies allocated in that
// order, all before the old ones are freed, let them walk memory forwards.
// The entries, their slots and values stay as they are.
void TEq::CompactRows() {
  const int32_t n = N();
  std::vector<std::pair<std::vector<int32_t>, std::vector<Extended>>> fresh;
  fresh.reserve(n);
  for (int32_t k = 0; k < n; ++k) {
    const TRow& row = rows_[rowAt_[k]];
    fresh.emplace_back(row.Col, row.Value);
  }
  for (int32_t k = 0; k < n; ++k) {
    TRow& row = rows_[rowAt_[k]];
    row.Col.swap(fresh[k].first);
    row.Value.swap(fresh[k].second);
  }
}

// Pivot of column k: the largest magnitude among the rows at positions k and
// below; equal magnitudes go to the later row.
TEq::TPivot TEq::FindPivot(int32_t k) const {
  TPivot pivot;
  bool tied = false;
  for (const auto* list : {&structCol_[k], &fillCol_[k]}) {
    for (const TSlot& slot : *list) {
      const int32_t pos = posOfRow_[slot.Eq];
      if (pos < k) continue;
      const Extended m = std::fabs(rows_[slot.Eq].Value[slot.Slot]);
      tied = tied || (pivot.Eq >= 0 && !(m != pivot.Magnitude)) || std::isnan(m);
      if (pivot.Eq < 0 || m > pivot.Magnitude || (m == pivot.Magnitude && pos > pivot.Pos))
        pivot = {slot.Eq, slot.Slot, pos, m};
    }
  }
  pivot.Tied = tied;
  return pivot;
}

void TEq::EliminateFrom(int32_t from) {
  const int32_t n = N();
  TPlan* plan = active_ >= 0 ? &plans_[active_] : nullptr;
  for (int32_t k = from; k + 1 < n; ++k) {
    const TPivot pivot = FindPivot(k);
    tied_ = tied_ || pivot.Tied;
    if (pivot.Eq < 0 || pivot.Magnitude == 0) {
      Status = kStatusSingular;
      if (plan) {
        // Incomplete: no later elimination can replay it.
        plans_.erase(plans_.begin() + active_);
        active_ = -1;
      }
      return;
    }
    const int32_t pivotEq = pivot.Eq;
    const int32_t displaced = rowAt_[k];
    rowAt_[k] = pivotEq;
    rowAt_[pivot.Pos] = displaced;
    posOfRow_[pivotEq] = k;
    posOfRow_[displaced] = pivot.Pos;
    diagSlot_[k] = pivot.Slot;

    // Normalise the pivot row; entries left of k are dead and stay as they are.
    TRow& pivotRow = rows_[pivotEq];
    const Extended p = pivotRow.Value[pivot.Slot];
    pivotValues_[k] = p;
    for (int32_t s = 0; s < pivotRow.Used; ++s) {
      if (pivotRow.Col[s] < k) continue;
      if (p != 1) pivotRow.Value[s] /= p;
      if (plan) plan->Norm.push_back(s);
    }
    if (p != 1) rhs_[pivotEq] /= p;
    pivotRow_.clear();
    for (int32_t s = 0; s < pivotRow.Used; ++s)
      if (pivotRow.Col[s] > k) {
        pivotRow_.emplace_back(pivotRow.Col[s], pivotRow.Value[s]);
        if (plan) {
          plan->Pivot.push_back(s);
          plan->PivotCol.push_back(pivotRow.Col[s]);
          if (upper_.size() < plan->Pivot.size()) upper_.resize(plan->Pivot.size());
          upper_[plan->Pivot.size() - 1] = pivotRow.Value[s];
        }
      }
    const Extended pivotRhs = rhs_[pivotEq];

    for (const auto* list : {&structCol_[k], &fillCol_[k]}) {
      for (const TSlot& target : *list) {
        if (posOfRow_[target.Eq] <= k) continue;
        TRow& row = rows_[target.Eq];
        const Extended a = row.Value[target.Slot];
        if (plan) plan->Targets.push_back({target.Eq, target.Slot, static_cast<int32_t>(plan->Slots.size())});
        // A row not much longer than the pivot row is scattered into a dense
        // column map; a much longer one is searched through its index.
        const bool scatter = row.Used <= TRow::kIndexedLength ||
                             row.Used <= 4 * static_cast<int32_t>(pivotRow_.size());
        if (!scatter && !row.Indexed()) row.BuildIndex();
        if (scatter)
          for (int32_t s = 0; s < row.Used; ++s) slotOf_[row.Col[s]] = s;
        for (const auto& [c, v] : pivotRow_) {
          int32_t s = scatter ? slotOf_[c] : row.Find(c);
          if (s < 0) {
            s = row.Append(c);
            fillCol_[c].push_back({target.Eq, s});
            if (plan) plan->Fills.push_back({k, target.Eq, s, c});
            ++fillIns_;
          }
          row.Value[s] += -a * v;
          if (plan) plan->Slots.push_back(s);
        }
        if (scatter)
          for (int32_t s = 0; s < row.Used; ++s) slotOf_[row.Col[s]] = -1;
        rhs_[target.Eq] = rhs_[target.Eq] - a * pivotRhs;
      }
    }
    if (plan) {
      plan->Steps.push_back({pivotEq, pivot.Slot, static_cast<int32_t>(plan->Norm.size()),
                             static_cast<int32_t>(plan->Pivot.size()), static_cast<int32_t>(plan->Targets.size()),
                             static_cast<int32_t>(plan->Slots.size())});
      if (plan->Slots.size() > kPlanLimit) {
        // Recording it at every iteration would cost more than replaying saves.
        planTooLarge_ = true;
        plans_.erase(plans_.begin() + active_);
        active_ = -1;
        plan = nullptr;
      }
    }
  }
  if (plan) {
    plan->Used.resize(n);
    for (int32_t e = 0; e < n; ++e) plan->Used[e] = rows_[e].Used;
  }
}

int32_t TEq::Replay() {
  const int32_t n = N();
  TPlan* plan = &plans_[active_];
  plan->LastUse = replayed_ + full_;
  for (int32_t e = 0; e < n; ++e) {
    TRow& row = rows_[e];
    row.Used = plan->Used[e];
    for (int32_t s = row.StructCount; s < row.Used; ++s) row.Value[s] = 0;
  }
  fillIns_ = static_cast<int64_t>(plan->Fills.size());
  if (upper_.size() < plan->Pivot.size()) upper_.resize(plan->Pivot.size());
  for (int32_t k = 0; k + 1 < n; ++k) {
    const TPivot pivot = ReplayPivot(*plan, k);
    tied_ = tied_ || pivot.Tied;
    if (pivot.Eq != plan->Steps[k].PivotEq || pivot.Magnitude == 0) {
      const int32_t q = pivot.Eq >= 0 && pivot.Magnitude != 0 ? MatchingPlan(active_, k, pivot.Eq) : -1;
      if (q < 0) {
        RestoreBefore(k);
        StartPlan(active_, k);
        return k;
      }
      Install(q, k);
      plan = &plans_[q];
      // upper_ already holds the first k steps' values: the plans list the
      // same pivot row slots up to there.
      if (upper_.size() < plan->Pivot.size()) upper_.resize(plan->Pivot.size());
      plan->LastUse = replayed_ + full_;
    }
    const TPlanStep& step = plan->Steps[k];
    const TPlanStep* before = k > 0 ? &plan->Steps[k - 1] : nullptr;
    const int32_t displaced = rowAt_[k];
    rowAt_[k] = pivot.Eq;
    rowAt_[pivot.Pos] = displaced;
    posOfRow_[pivot.Eq] = k;
    posOfRow_[displaced] = pivot.Pos;
    diagSlot_[k] = pivot.Slot;

    Extended* row = rows_[pivot.Eq].Value.data();
    const Extended p = row[pivot.Slot];
    pivotValues_[k] = p;
    if (p != 1) {
      for (int32_t i = before ? before->NormEnd : 0; i < step.NormEnd; ++i) row[plan->Norm[i]] /= p;
      rhs_[pivot.Eq] /= p;
    }
    const int32_t pivotBegin = before ? before->PivotEnd : 0;
    const int32_t width = step.PivotEnd - pivotBegin;
    Extended* v = upper_.data() + pivotBegin;
    for (int32_t j = 0; j < width; ++j) v[j] = row[plan->Pivot[pivotBegin + j]];
    const Extended pivotRhs = rhs_[pivot.Eq];
    for (int32_t t = before ? before->TargetEnd : 0; t < step.TargetEnd; ++t) {
      const TPlanTarget& target = plan->Targets[t];
      Extended* values = rows_[target.Eq].Value.data();
      const int32_t* slots = plan->Slots.data() + target.SlotsBegin;
      const Extended a = values[target.ASlot];
      for (int32_t j = 0; j < width; ++j) values[slots[j]] += -a * v[j];
      rhs_[target.Eq] = rhs_[target.Eq] - a * pivotRhs;
    }
  }
  return n - 1;
}

// FindPivot over the rows the plan names: with the same pivots before k the
// rows left with an entry in column k are the recorded pivot's and the
// recorded targets', so the search walks them instead of the column lists.
// The choice does not depend on the order of the walk (ties go by
// position), except for a magnitude that is not a number: that one takes
// the full search.
TEq::TPivot TEq::ReplayPivot(const TPlan& plan, int32_t k) const {
  const TPlanStep& step = plan.Steps[k];
  TPivot pivot{step.PivotEq, step.PivotSlot, posOfRow_[step.PivotEq],
               std::fabs(rows_[step.PivotEq].Value[step.PivotSlot])};
  if (std::isnan(pivot.Magnitude) || !SearchTargets(plan, k, pivot)) return FindPivot(k);
  return pivot;
}

bool TEq::SearchTargets(const TPlan& plan, int32_t k, TPivot& pivot) const {
  const TPlanStep& step = plan.Steps[k];
  bool tied = false;
  for (int32_t t = k > 0 ? plan.Steps[k - 1].TargetEnd : 0; t < step.TargetEnd; ++t) {
    const TPlanTarget& target = plan.Targets[t];
    const Extended m = std::fabs(rows_[target.Eq].Value[target.ASlot]);
    if (m > pivot.Magnitude) {
      pivot = {target.Eq, target.ASlot, posOfRow_[target.Eq], m};
    } else if (m == pivot.Magnitude) {
      tied = true;
      const int32_t pos = posOfRow_[target.Eq];
      if (pos > pivot.Pos) pivot = {target.Eq, target.ASlot, pos, m};
    } else if (std::isnan(m)) {
      return false;
    }
  }
  pivot.Tied = tied;
  return true;
}

int32_t TEq::MatchingPlan(int32_t p, int32_t k, int32_t pivotEq) const {
  const int32_t steps = std::max(N() - 1, 0);
  for (int32_t q = 0; q < static_cast<int32_t>(plans_.size()); ++q) {
    const TPlan& other = plans_[q];
    if (q == p || static_cast<int32_t>(other.Steps.size()) != steps || other.Steps[k].PivotEq != pivotEq) continue;
    bool same = true;
    for (int32_t i = 0; same && i < k; ++i) same = other.Steps[i].PivotEq == plans_[p].Steps[i].PivotEq;
    if (same) return q;
  }
  return -1;
}

// The plans share the first k steps, and with them the fill-ins those steps
// made (same slots, same creation order): only the later ones change.
void TEq::Install(int32_t q, int32_t k) {
  RestoreBefore(k);
  const TPlan& plan = plans_[q];
  const auto later = std::partition_point(plan.Fills.begin(), plan.Fills.end(),
                                          [k](const TFillIn& f) { return f.Step < k; });
  for (auto f = later; f != plan.Fills.end(); ++f) {
    TRow& row = rows_[f->Eq];
    row.Col[f->Slot] = f->Col;
    row.Value[f->Slot] = 0;
    fillCol_[f->Col].push_back({f->Eq, f->Slot});
  }
  for (int32_t e = 0; e < N(); ++e) {
    TRow& row = rows_[e];
    row.Used = plan.Used[e];
    if (row.Indexed()) row.BuildIndex();
  }
  fillIns_ = static_cast<int64_t>(plan.Fills.size());
  active_ = q;
}

void TEq::RestoreBefore(int32_t k) {
  const std::vector<TFillIn>& fills = plans_[active_].Fills;
  size_t kept = fills.size();
  for (; kept > 0 && fills[kept - 1].Step >= k; --kept) {
    const TFillIn& f = fills[kept - 1];
    fillCol_[f.Col].pop_back();
    rows_[f.Eq].Used = f.Slot;
  }
  fillIns_ = static_cast<int64_t>(kept);
}

void TEq::StartPlan(int32_t p, int32_t k) {
  TPlan fresh;
  if (p >= 0 && k > 0) {
    const TPlan& old = plans_[p];
    const TPlanStep& last = old.Steps[k - 1];
    fresh.Steps.assign(old.Steps.begin(), old.Steps.begin() + k);
    fresh.Norm.assign(old.Norm.begin(), old.Norm.begin() + last.NormEnd);
    fresh.Pivot.assign(old.Pivot.begin(), old.Pivot.begin() + last.PivotEnd);
    fresh.PivotCol.assign(old.PivotCol.begin(), old.PivotCol.begin() + last.PivotEnd);
    fresh.Targets.assign(old.Targets.begin(), old.Targets.begin() + last.TargetEnd);
    fresh.Slots.assign(old.Slots.begin(), old.Slots.begin() + last.SlotsEnd);
    for (const TFillIn& f : old.Fills) {
      if (f.Step >= k) break;
      fresh.Fills.push_back(f);
    }
  }
  fresh.LastUse = replayed_ + full_;
  if (planTooLarge_) {
    active_ = -1;
    return;
  }
  if (plans_.size() >= kMaxPlans) {
    auto oldest = std::min_element(plans_.begin(), plans_.end(),
                                   [](const TPlan& a, const TPlan& b) { return a.LastUse < b.LastUse; });
    plans_.erase(oldest);
  }
  plans_.push_back(std::move(fresh));
  active_ = static_cast<int32_t>(plans_.size()) - 1;
}

void TEq::ForgetPlans() {
  Free(plans_);
  active_ = -1;
  planTooLarge_ = false;
  Free(upper_);
}

// The last pivot is not normalised; it must exist and not be tiny.
void TEq::CheckLastPivot() {
  const int32_t n = N();
  if (n == 0) return;
  const int32_t last = n - 1;
  diagSlot_[last] = -1;
  for (const auto* list : {&structCol_[last], &fillCol_[last]})
    for (const TSlot& slot : *list)
      if (posOfRow_[slot.Eq] == last) diagSlot_[last] = slot.Slot;
  if (diagSlot_[last] < 0 ||
      !(std::fabs(rows_[rowAt_[last]].Value[diagSlot_[last]]) >= kSmallestLastPivot))
    Status = kStatusLastPivot;
}

}  // namespace nodra::engine
