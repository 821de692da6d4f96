#pragma once
// TEq: a square system of nonlinear equations F(x) = 0 whose unknowns are
// cells owned by others (node voltages, branch currents). A derived class
// supplies the residuals, the partial derivatives and the evaluation of its
// elements; TEq finds the Jacobian's structure once, orders it once, and
// solves by a damped Newton iteration with sparse Gaussian elimination.
//
// Equations are numbered from 1 in the virtual operations (the order the
// derived class defines them). Unknowns have a registration order (the order
// of AddUnknown, used for results) and a working order chosen by Prepare.

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/configuration.h"
#include "engine/sparse_row.h"
#include "ntl/extended.h"

namespace nodra {
class IUserInterface;
}

namespace nodra::engine {

// Work vectors of the solver are sized per system; this is the largest system.
inline constexpr int32_t kMaxUnknowns = 16384;

// Status codes of an equation system (one byte).
inline constexpr uint8_t kStatusOk = 0;
inline constexpr uint8_t kStatusSingular = 1;         // a pivot column has no usable entry
inline constexpr uint8_t kStatusLastPivot = 2;        // last pivot < 1e-100, or back substitution fault
inline constexpr uint8_t kStatusResidualFault = 3;    // a residual or an evaluation failed
inline constexpr uint8_t kStatusIterationLimit = 4;
inline constexpr uint8_t kStatusParameterFault = 5;   // set by the circuit's parameter links
inline constexpr uint8_t kStatusNoElements = 6;       // set when a circuit is compiled
inline constexpr uint8_t kStatusTooManyUnknowns = 7;  // more than kMaxUnknowns were registered
inline constexpr uint8_t kStatusNoSweepParameter = 255;

// Messages owned by the solver.
inline constexpr int kMsgDerivativeCheck = 65440;  // a model's missing derivative is not zero
inline constexpr int kMsgTooManyUnknowns = 65441;

class TEq {
 public:
  TEq();
  virtual ~TEq();
  TEq(const TEq&) = delete;
  TEq& operator=(const TEq&) = delete;

  // Result of the last operation (kStatus...). Callers may set it too.
  uint8_t Status = kStatusOk;
  // Newton iterations made by the last Solve.
  int32_t Iterations = 0;
  // Set by the caller before Solve.
  int32_t MaxIterations = 0;
  int32_t MinIterations = 0;

  // Tolerances and damping are read from here at every Solve.
  void SetConfiguration(const TConfiguration& config) { config_ = config; }
  const TConfiguration& Configuration() const { return config_; }
  // Where the derivative check reports; nullptr shows nothing. Not owned.
  void SetUserInterface(IUserInterface* ui) { ui_ = ui; }
  // Random restarts draw from a per-system generator; the sequence is reproducible.
  void SetRandomSeed(uint64_t seed) { random_.seed(seed); }

  // Appends a cell to the unknowns and zeroes it. Past kMaxUnknowns the cell
  // is not taken and the system is refused with kStatusTooManyUnknowns until
  // ClearUnknowns.
  void AddUnknown(Extended* cell);
  // Forgets every unknown (and releases the arrays).
  void ClearUnknowns();
  // Evaluates the elements, finds the structure, fills the values and chooses
  // the working order. Status 3 if the evaluation fails, 7 if refused.
  void Prepare();
  // Frees the per-system arrays; the unknowns stay, in registration order.
  void Release();
  // Newton iteration from the values now in the cells; result in Status.
  // Prepares first when the system has not been prepared.
  void Solve();
  // Puts the unknowns that did not pass the last convergence test at random
  // values in (-spread, spread), the others back at the start of their last
  // iteration, and solves again.
  void RandomRestart(Extended spread);

  int32_t N() const { return static_cast<int32_t>(registered_.size()); }
  bool Prepared() const { return prepared_; }
  // Position (from 0) of a cell in registration order, or -1.
  int32_t IndexOfUnknown(const Extended* cell) const;
  const std::vector<Extended*>& RegisteredUnknowns() const { return registered_; }
  // Working order (from 0): valid after Prepare.
  Extended* WorkingUnknown(int32_t k) const { return unknowns_[k]; }
  // Equation (from 1) whose row is at working position k.
  int32_t WorkingEquation(int32_t k) const { return rowAt_[k] + 1; }
  // Per working unknown, from the last Solve.
  bool Converged(int32_t k) const { return records_[k].Converged; }
  Extended StartValue(int32_t k) const { return records_[k].Start; }
  // Structural entries of the Jacobian, and fill-ins created by the last elimination.
  int64_t StructuralEntryCount() const;
  int64_t FillInCount() const { return fillIns_; }
  // Off: every elimination runs the full algorithm (the results are the same).
  bool ReplayEliminations = true;
  // Eliminations since Prepare that replayed the recorded one to the end,
  // and those that ran the full algorithm from some step on.
  int64_t ReplayedEliminations() const { return replayed_; }
  int64_t FullEliminations() const { return full_; }
  // Iterations whose matrix equalled the last eliminated one to the bit, so
  // only the right-hand side went through the recorded steps.
  int64_t ReusedEliminations() const { return reused_; }

  // Value of equation i (from 1) at the present cell values. Default 0.
  virtual Extended Residual(int32_t i);
  // d(equation i)/d(cell): the structural zero when the equation does not
  // involve the cell, the no-derivative mark when it cannot tell. Default:
  // the no-derivative mark.
  virtual Extended Derivative(int32_t i, Extended* cell);
  // The cells equation i (from 1) can involve, when the derived class knows
  // them: the structure search then asks only these instead of every
  // unknown. Default: false (ask every unknown).
  virtual bool CandidateCells(int32_t i, std::vector<Extended*>& cells);
  // True when equation i's derivatives never change for a structure: the
  // refill keeps their first answers instead of asking again. Default: false.
  virtual bool FixedDerivatives(int32_t i);
  // Brings every element up to date with the present cell values.
  virtual void EvaluateElements() = 0;

 private:
  // Columns are working columns (from 0).
  using TRow = TSparseRow;
  struct TSlot {
    int32_t Eq;    // row's equation (from 0)
    int32_t Slot;  // entry index in that row
  };
  struct TPivot {
    int32_t Eq = -1, Slot = -1, Pos = -1;
    Extended Magnitude = 0;
    bool Tied = false;  // the search met equal magnitudes (or NaN): the choice depended on positions
  };
  struct TUnknownRecord {
    bool Converged = false;
    Extended Start = 0;
  };

  bool Evaluate();  // EvaluateElements, false if it failed
  Extended LookupDerivative(int32_t eq, int32_t column);
  void CheckMissingDerivative(int32_t eq, int32_t column);
  void FindStructure();
  bool AnswersOnlyForItsCells(int32_t eq);
  void ChooseOrder();
  // Binds every structural entry to its row slot and cell (after ChooseOrder).
  void BindEntries();
  // Asks every structural value. False when they equal, to the bit, those
  // of the complete elimination the rows hold; otherwise the rows get them.
  bool Refill();
  Extended BoundDerivative(size_t i);
  // Drops the fill-ins of the last elimination and writes the first count
  // bound values into the rows.
  void LoadValues(size_t count);
  bool ComputeResiduals();
  // Elimination (elimination.cpp).
  void Eliminate();
  // When eliminating the unchanged rows again would pick the pivots of the
  // last elimination (which are still in place), puts the right-hand side
  // through its steps: the arithmetic the elimination does on it. False,
  // changing nothing, otherwise.
  bool EliminateRhs();
  TPivot FindPivot(int32_t k) const;
  struct TPlan;
  // FindPivot(k) of a replay that has followed plan up to step k.
  TPivot ReplayPivot(const TPlan& plan, int32_t k) const;
  // The search over step k's recorded targets, starting from pivot (their
  // entries in column k against its magnitude, ties by position). False
  // when a magnitude is not a number.
  bool SearchTargets(const TPlan& plan, int32_t k, TPivot& pivot) const;
  // Steps from..N-2 by the full algorithm, recording them into the active plan.
  void EliminateFrom(int32_t from);
  // Replays the active plan, switching to another plan that shares the
  // pivots so far where a pivot row differs. Returns the step the full
  // algorithm must continue from (the rows then hold the state before it),
  // or N-1 when done.
  int32_t Replay();
  // A complete plan other than p with p's pivots before step k and pivotEq at k, or -1.
  int32_t MatchingPlan(int32_t p, int32_t k, int32_t pivotEq) const;
  // Makes plan q's fill pattern the rows' one, keeping the values of the
  // first k steps (which both plans share).
  void Install(int32_t q, int32_t k);
  // Takes back the fill-ins the active plan made from step k on.
  void RestoreBefore(int32_t k);
  // A new active plan holding the first k steps of plan p (none when p < 0).
  void StartPlan(int32_t p, int32_t k);
  void ForgetPlans();
  void CheckLastPivot();
  // Moves the rows' entries to storage allocated in working order.
  void CompactRows();
  void BackSubstitute();
  bool UpdateUnknowns(int32_t iteration, bool damping);
  void Iterate();

  TConfiguration config_;
  IUserInterface* ui_ = nullptr;
  std::mt19937_64 random_{0x4e6f647261ULL};
  bool refused_ = false;
  bool prepared_ = false;

  std::vector<Extended*> registered_;  // registration order
  std::unordered_map<const Extended*, int32_t> indexOf_;
  std::vector<Extended*> unknowns_;  // working order
  std::vector<TUnknownRecord> records_;
  std::vector<Extended> rhs_;        // per equation: residual, then the eliminated right-hand side
  std::vector<TRow> rows_;           // per equation
  std::vector<int32_t> rowAt_;       // working position -> equation
  std::vector<int32_t> posOfRow_;    // equation -> working position
  struct TBoundEntry {
    int32_t Eq;    // from 0
    int32_t Slot;  // in that row
    Extended* Cell;
    bool Fixed;    // its equation's FixedDerivatives
  };
  std::vector<TBoundEntry> bound_;  // structural entries in refill order
  std::vector<Extended> boundValues_;  // per bound entry: the value last asked
  std::vector<Extended> pivotValues_;  // per step: the pivot before it was normalised
  bool factored_ = false;  // the rows hold the complete elimination of boundValues_
  bool tied_ = false;      // some pivot search of that elimination met equal magnitudes
  std::vector<std::vector<TSlot>> structCol_;  // per working column: its structural entries
  std::vector<std::vector<TSlot>> fillCol_;    // per working column: fill-ins of this elimination
  std::vector<int32_t> diagSlot_;    // per working position: slot of its pivot entry
  std::vector<int32_t> slotOf_;      // scatter of the row being updated: column -> slot, or -1
  std::vector<std::pair<int32_t, Extended>> pivotRow_;  // entries right of the pivot
  std::vector<Extended> delta_, deltaNew_, deltaPrev_;  // per working column
  int64_t fillIns_ = 0;

  // Eliminations, recorded so that the next one with the same pivot rows
  // runs down flat lists instead of searching rows and discovering fill-ins
  // again. The pivot rows a circuit picks often alternate between a few
  // sequences (equal magnitudes go to the later row, and the row exchanges
  // persist), so a few plans are kept. Per step: its pivot and the ends of
  // its parts in the plan's flat lists (each begins where the previous ended).
  struct TPlanStep {
    int32_t PivotEq;
    int32_t PivotSlot;
    int32_t NormEnd;    // Norm: pivot row slots divided by the pivot
    int32_t PivotEnd;   // Pivot: pivot row slots right of the pivot column
    int32_t TargetEnd;  // Targets: rows updated by this step
    int32_t SlotsEnd;   // Slots
  };
  struct TPlanTarget {
    int32_t Eq;
    int32_t ASlot;       // its entry in the pivot column
    int32_t SlotsBegin;  // Slots: its slot for each pivot row slot
  };
  struct TFillIn {
    int32_t Step;
    int32_t Eq;
    int32_t Slot;
    int32_t Col;
  };
  struct TPlan {
    std::vector<TPlanStep> Steps;
    std::vector<int32_t> Norm, Pivot, Slots;
    std::vector<int32_t> PivotCol;  // per Pivot slot: its column
    std::vector<TPlanTarget> Targets;
    std::vector<TFillIn> Fills;  // in creation order
    std::vector<int32_t> Used;   // per equation: used entries after the elimination
    int64_t LastUse = 0;
  };
  std::vector<TPlan> plans_;
  int32_t active_ = -1;  // the plan whose fill pattern the rows hold, or -1
  bool planTooLarge_ = false;
  bool compacted_ = false;  // rows moved to working order since Prepare
  int64_t replayed_ = 0, full_ = 0, reused_ = 0;
  // Per Pivot slot of the active plan: the normalised value the last
  // elimination left there, read by back substitution as one flat list.
  std::vector<Extended> upper_;
  Extended probe_ = 0;  // a cell no equation can involve
};

}  // namespace nodra::engine
