/*
 * Checks the sparse Newton solver TEq through TTestSystem, a subclass whose residuals and
 * derivatives come from callbacks over its own cells. The areas covered are linear and nonlinear
 * solves, the working order of equations and unknowns, replayed and reused eliminations, damping,
 * iteration limits, convergence tests, failure statuses, random restarts and missing derivatives.
 * Helper builders turn a matrix (kAbsent marks an absent entry) into a linear system, write out
 * the ordering rule, or solve densely for comparison. Most tests set MaxIterations and perhaps a
 * configuration, call Prepare or Solve, then read Status, Iterations and the cells.
 */
#include "engine/eq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "modelapi/model_api.h"
#include "ntl/user_interface.h"

namespace nodra::engine {
namespace {

// An equation system given by functions of the unknowns (indices from 0,
// unknowns in registration order).
class TTestSystem : public TEq {
 public:
  using TResidualFn = std::function<Extended(const TTestSystem&, int)>;
  using TDerivativeFn = std::function<Extended(const TTestSystem&, int, int)>;

  // Registers the n cells in order, so registered unknown j is always x[j]; AddUnknown sets each
  // cell to 0 (see TooManyUnknownsAreRefused), so a system starts from zeros unless the test
  // writes x afterwards.
  TTestSystem(int n, TResidualFn f, TDerivativeFn df)
      : x(std::make_unique<Extended[]>(n)), f_(std::move(f)), df_(std::move(df)) {
    for (int i = 0; i < n; ++i) AddUnknown(&x[i]);
  }

  // The solver numbers equations from 1 (WorkingEquation reports them so too); the callbacks get
  // them from 0.
  Extended Residual(int32_t i) override { return f_(*this, i - 1); }
  Extended Derivative(int32_t i, Extended* cell) override {
    // The solver names the unknown by its cell; IndexOfUnknown maps it back to the registration
    // index, so df_ sees (equation, unknown) both counted from 0.
    return df_(*this, i - 1, IndexOfUnknown(cell));
  }
  // Counts every evaluation, can throw to provoke the residual-fault status, and, when recording,
  // snapshots all cells; those snapshots are the iterates the replay tests compare.
  void EvaluateElements() override {
    ++Evaluations;
    if (ThrowOnEvaluate) throw std::runtime_error("evaluation");
    if (RecordStarts) Starts.emplace_back(x.get(), x.get() + N());
  }
  // Working position of registered unknown j.
  int WorkingPosition(int j) const {
    // Linear search over the working order; -1 when the cell is not registered.
    for (int k = 0; k < N(); ++k)
      if (WorkingUnknown(k) == &x[j]) return k;
    return -1;
  }

  std::unique_ptr<Extended[]> x;
  // Read by tests that check how often the structure pass or a refused solve evaluates.
  int Evaluations = 0;
  bool ThrowOnEvaluate = false;
  bool RecordStarts = false;
  std::vector<std::vector<Extended>> Starts;  // cell values at each evaluation

 private:
  // Called as f_(system, equation); the residual reads the unknowns straight from system.x.
  TResidualFn f_;
  TDerivativeFn df_;
};

using TMatrix = std::vector<std::vector<Extended>>;
// kStructuralZero in a matrix marks an absent entry.
constexpr Extended kAbsent = kStructuralZero;

// Residual i is the sum of a[i][j] * x[j] over present entries minus b[i], and the derivative
// returns a[i][j] unchanged, so absent entries reach the solver as kStructuralZero and exact zeros
// as 0. Example: a = {{2, 1}, {1, 3}}, b = {5, 10} at x = (1, 3) gives 2 + 3 - 5 = 0 and 1 + 9 -
// 10 = 0.
std::unique_ptr<TTestSystem> Linear(TMatrix a, std::vector<Extended> b) {
  const int n = static_cast<int>(b.size());
  // a and b are captured by value, so the system keeps its own copy after the arguments go away.
  auto f = [a, b](const TTestSystem& s, int i) {
    Extended r = -b[i];
    for (size_t j = 0; j < a[i].size(); ++j)
      if (!IsStructuralZero(a[i][j])) r += a[i][j] * s.x[j];
    return r;
  };
  auto df = [a](const TTestSystem&, int i, int j) { return a[i][j]; };
  return std::make_unique<TTestSystem>(n, f, df);
}

// Only ATTEN is set; every other field keeps the TConfiguration default.
TConfiguration Damping(bool on) {
  TConfiguration c;
  c.ATTEN = on;
  return c;
}

TEST(Eq, LinearSystemsSolveInOneStepPlusConfirmation) {
  struct Case {
    const char* name;
    TMatrix a;
    std::vector<Extended> b;
    std::vector<Extended> solution;
  };
  // Worked check of the sparse case: 1e6 * 1 - 3 = 1e6 - 3, 2 * 2 + 3 = 7 and -1 + 2 = 1. In the
  // last case the 0 entries are present but exactly zero, giving x = -2 and 2 / 4 = 0.5.
  const Case cases[] = {
      {"2x2 dense", {{2, 1}, {1, 3}}, {5, 10}, {1, 3}},
      {"3x3 zero diagonal needs pivoting",
       {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},
       {5, 4, 3},
       {1, 2, 3}},
      {"3x3 sparse with large entries",
       {{1e6, kAbsent, -1}, {kAbsent, 2, 1}, {-1, 1, kAbsent}},
       {1e6 - 3, 7, 1},
       {1, 2, 3}},
      {"structural exact zero entry", {{1, 0}, {0, 4}}, {-2, 2}, {-2, 0.5L}},
  };
  for (const Case& c : cases) {
    // Each case runs with damping on and off, which changes only the iteration count expected
    // below.
    for (bool damping : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (damping ? " damped" : " undamped"));
      auto s = Linear(c.a, c.b);
      s->SetConfiguration(Damping(damping));
      s->MaxIterations = 100;
      s->Solve();
      ASSERT_EQ(s->Status, kStatusOk);
      // One step to the solution, one that confirms it, and with damping on one more undamped.
      EXPECT_EQ(s->Iterations, damping ? 3 : 2);
      for (size_t j = 0; j < c.solution.size(); ++j)
        EXPECT_NEAR(static_cast<double>(s->x[j]), static_cast<double>(c.solution[j]), 1e-12) << j;
    }
  }
}

// An exact 0 entry stays in the structure while kAbsent drops out: the 2x2 with zeros keeps all 4
// entries, the one with absent entries only its 2 diagonals.
TEST(Eq, StructureKeepsExactZerosAndDropsStructuralZeros) {
  auto withZero = Linear({{1, 0}, {0, 1}}, {1, 1});
  auto withoutZero = Linear({{1, kAbsent}, {kAbsent, 1}}, {1, 1});
  // Prepare builds the structure without solving, so exactly one evaluation is expected.
  withZero->Prepare();
  withoutZero->Prepare();
  EXPECT_EQ(withZero->StructuralEntryCount(), 4);
  EXPECT_EQ(withoutZero->StructuralEntryCount(), 2);
  // The structure pass evaluates the elements first.
  EXPECT_EQ(withZero->Evaluations, 1);
}

// From x = 1 Newton goes 1 to 1.5 to about 1.41667 and on to the root; the 1e-15 tolerance asks
// for full convergence.
TEST(Eq, NonlinearSystemsConverge) {
  // x^2 - 2 = 0 from x = 1.
  TTestSystem scalar(
      1, [](const TTestSystem& s, int) { return s.x[0] * s.x[0] - 2; },
      [](const TTestSystem& s, int, int) { return 2 * s.x[0]; });
  scalar.MaxIterations = 100;
  scalar.x[0] = 1;
  scalar.Solve();
  EXPECT_EQ(scalar.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(scalar.x[0]), std::sqrt(2.0), 1e-15);

  // Circle x^2 + y^2 = 4 cut by the line x = y, from (1, 0.5).
  TTestSystem plane(
      2,
      [](const TTestSystem& s, int i) {
        // Equation 0 is the circle, equation 1 the line x - y = 0.
        return i == 0 ? s.x[0] * s.x[0] + s.x[1] * s.x[1] - 4 : s.x[0] - s.x[1];
      },
      [](const TTestSystem& s, int i, int j) -> Extended {
        // d(x^2 + y^2)/dx_j is 2 x_j; the line's derivative is +1 for x and -1 for y.
        if (i == 0) return 2 * s.x[j];
        return j == 0 ? 1 : -1;
      });
  plane.MaxIterations = 100;
  plane.x[0] = 1;
  plane.x[1] = 0.5L;
  plane.Solve();
  EXPECT_EQ(plane.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(plane.x[0]), std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(static_cast<double>(plane.x[1]), std::sqrt(2.0), 1e-14);
}

// Each case gets the order from Prepare, then one numeric elimination whose pivot choice in the
// first column is read back as an equation number counted from 1.
TEST(Eq, PivotTiesGoToTheLaterRow) {
  struct Case {
    const char* name;
    TMatrix a;
    int firstPivotEquation;
  };
  const Case cases[] = {
      {"equal magnitudes: later row", {{1, 1}, {-1, 1}}, 2},
      {"larger magnitude first: kept", {{-2, 1}, {1, 1}}, 1},
      {"larger magnitude later: taken", {{1, 1}, {3, 1}}, 2},
  };
  for (const Case& c : cases) {
    auto s = Linear(c.a, {3, 1});
    s->SetConfiguration(Damping(false));
    s->MaxIterations = 10;
    s->Prepare();
    // No entry is large and all tie in the ordering, which keeps the first.
    ASSERT_EQ(s->WorkingEquation(0), c.a[1][0] == 3 ? 2 : 1) << c.name;
    // With a maximum of 0 one iteration is still made (see IterationLimits), enough to run the
    // elimination whose pivot is inspected.
    s->MaxIterations = 0;
    s->Solve();
    EXPECT_EQ(s->WorkingEquation(0), c.firstPivotEquation) << c.name;
  }
}

// The working order rule written out plainly, for comparison with the solver's.
// Large entries are ranked by the counts of the first pattern; exact ties of
// the others by the counts of the pattern left after the placed pivots'
// fill-ins.
struct TReferenceOrder {
  std::vector<int> equationAt;  // working position -> equation (from 0)
  std::vector<int> unknownAt;   // working position -> registered unknown
};

// Scans the rows still to place, in their current order, and every unknown still left. Entries
// above 100000 rank by their first count, then by magnitude; the rest rank by magnitude, then on
// an exact tie by the current count. Any large entry beats every small one: bestCount starts above
// any count, and once bestMag exceeds 100000 no small entry is larger. An exact 0 entry is never
// taken, because 0 > bestMag fails and a tie needs an earlier choice. After each pivot the fill-in
// is added to the pattern.
TReferenceOrder ReferenceOrder(const TMatrix& a) {
  const int n = static_cast<int>(a.size());
  std::vector<std::vector<bool>> pattern(n, std::vector<bool>(n, false));  // equation x unknown
  std::vector<bool> rowLeft(n, true), colLeft(n, true);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) pattern[i][j] = !IsStructuralZero(a[i][j]);
  auto count = [&](int i, int j) {
    int inRow = 0, inCol = 0;
    for (int c = 0; c < n; ++c) inRow += colLeft[c] && pattern[i][c];
    for (int r = 0; r < n; ++r) inCol += rowLeft[r] && pattern[r][j];
    // Markowitz product of the other entries still left in the row and in the column; a row with 3
    // remaining entries and a column with 2 gives (3 - 1) * (2 - 1) = 2.
    return (inRow - 1) * (inCol - 1);
  };
  std::vector<std::vector<int>> firstCount(n, std::vector<int>(n, 0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) firstCount[i][j] = count(i, j);
  TReferenceOrder order;
  for (int i = 0; i < n; ++i) {
    order.equationAt.push_back(i);
    order.unknownAt.push_back(i);
  }
  for (int k = 0; k < n; ++k) {
    // n * n exceeds the largest possible count, (n - 1)^2, so the first large entry seen is always
    // taken.
    int bestCount = n * n, bestSmallCount = 0, chosenAt = -1, chosenCol = -1;
    Extended bestMag = 0;
    for (int r = k; r < n; ++r) {
      const int i = order.equationAt[r];
      for (int j = 0; j < n; ++j) {  // storage order is registration order
        if (IsStructuralZero(a[i][j]) || !colLeft[j]) continue;
        const Extended m = std::fabs(a[i][j]);
        bool take;
        if (m > 100000)
          take = firstCount[i][j] < bestCount || (firstCount[i][j] == bestCount && m > bestMag);
        else
          take = m > bestMag || (m == bestMag && chosenAt >= 0 && count(i, j) < bestSmallCount);
        if (!take) continue;
        if (m > 100000) bestCount = firstCount[i][j];
        else bestSmallCount = count(i, j);
        bestMag = m;
        chosenAt = r;
        chosenCol = j;
      }
    }
    if (chosenAt >= 0) {
      // Moves the chosen equation to position k, then finds where the chosen unknown now sits in
      // unknownAt and swaps it to k too.
      std::swap(order.equationAt[k], order.equationAt[chosenAt]);
      const int q = static_cast<int>(std::find(order.unknownAt.begin(), order.unknownAt.end(), chosenCol) -
                                     order.unknownAt.begin());
      std::swap(order.unknownAt[k], order.unknownAt[q]);
    }
    const int pr = order.equationAt[k], pc = order.unknownAt[k];
    // Fill-in: every remaining row with an entry in the pivot column gets the pivot row's whole
    // pattern.
    if (chosenAt >= 0)
      for (int i = 0; i < n; ++i)
        if (rowLeft[i] && i != pr && pattern[i][pc])
          for (int j = 0; j < n; ++j)
            if (pattern[pr][j]) pattern[i][j] = true;
    // The position is closed even when nothing was chosen, leaving the equation and unknown
    // already at k.
    rowLeft[pr] = false;
    colLeft[pc] = false;
  }
  return order;
}

// Compares the solver's order after Prepare with ReferenceOrder on random matrices; no solve is
// made.
TEST(Eq, WorkingOrderFollowsMarkowitzCountsAndMagnitudes) {
  // Few distinct values so that ties are common; some entries above the
  // large-entry threshold, some exact zeros.
  const Extended values[] = {1, 1, -1, 2, 0.5L, 0, 3e5L, -3e5L, 1e6L};
  // A fixed seed makes the 60 matrices the same on every run.
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    // Sizes cycle through 3 to 12.
    const int n = 3 + trial % 10;
    TMatrix a(n, std::vector<Extended>(n, kAbsent));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i == j || random() % 3 == 0) a[i][j] = values[random() % std::size(values)];
    auto s = Linear(a, std::vector<Extended>(n, 1));
    s->Prepare();
    const TReferenceOrder expected = ReferenceOrder(a);
    for (int k = 0; k < n; ++k) {
      // WorkingEquation counts from 1, the reference from 0.
      ASSERT_EQ(s->WorkingEquation(k), expected.equationAt[k] + 1) << "trial " << trial << " k " << k;
      ASSERT_EQ(s->WorkingUnknown(k), &s->x[expected.unknownAt[k]]) << "trial " << trial << " k " << k;
    }
  }
}

// Dense reference solution for comparing larger sparse solves.
std::vector<Extended> DenseSolve(TMatrix a, std::vector<Extended> b) {
  // Gaussian elimination with partial pivoting on copies of a and b, absent entries treated as 0.
  const int n = static_cast<int>(b.size());
  for (auto& row : a)
    for (auto& v : row)
      if (IsStructuralZero(v)) v = 0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    // Picks the largest magnitude in column k; an equal magnitude keeps the earlier row.
    for (int r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
    std::swap(a[k], a[p]);
    std::swap(b[k], b[p]);
    for (int r = k + 1; r < n; ++r) {
      const Extended m = a[r][k] / a[k][k];
      for (int c = k; c < n; ++c) a[r][c] -= m * a[k][c];
      b[r] -= m * b[k];
    }
  }
  std::vector<Extended> x(n);
  // Back substitution, from the last row up.
  for (int k = n - 1; k >= 0; --k) {
    Extended s = b[k];
    for (int c = k + 1; c < n; ++c) s -= a[k][c] * x[c];
    x[k] = s / a[k][k];
  }
  return x;
}

// Node equations of a conductance network, as a matrix with absent entries.
struct TNetworkMatrix {
  explicit TNetworkMatrix(int n) : a(n, std::vector<Extended>(n, kAbsent)), b(n, 0) {}
  // Stamps a conductance g between nodes p and q: +g on both diagonals, -g on both off-diagonals.
  // Link(0, 1, 2) on an empty pair gives {{2, -2}, {-2, 2}}.
  void Link(int p, int q, Extended g) {
    Add(p, p, g);
    Add(q, q, g);
    Add(p, q, -g);
    Add(q, p, -g);
  }
  // The first stamp turns an absent entry into g; later stamps add to it.
  void Add(int p, int q, Extended g) { a[p][q] = IsStructuralZero(a[p][q]) ? g : a[p][q] + g; }
  TMatrix a;
  std::vector<Extended> b;
};

TEST(Eq, LargerNetworksMatchDenseSolution) {
  // Grid of unequal conductances: plenty of fill-in.
  const int side = 20;
  TNetworkMatrix grid(side * side);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int p = r * side + c;
      // Horizontal conductances run from 1 to 2.5 and vertical ones from 1e-3 to 5e-3, so
      // magnitudes differ by up to three decades.
      if (c + 1 < side) grid.Link(p, p + 1, 1 + (p % 7) * 0.25L);
      if (r + 1 < side) grid.Link(p, p + side, 1e-3L * (1 + p % 5));
    }
  // Ties node 0 to ground; without it every row sums to zero and the matrix is singular.
  grid.Add(0, 0, 1e-2L);
  // Current injected at the far corner node.
  grid.b[side * side - 1] = 1e-3L;
  // A rail node tied to every node of a ladder: one row and column as long as the system.
  const int leaves = 120;
  TNetworkMatrix rail(leaves + 1);
  for (int p = 1; p <= leaves; ++p) {
    // Every leaf links to rail node 0, which makes row and column 0 as long as the system.
    rail.Link(0, p, 1e-3L * (1 + p % 3));
    if (p < leaves) rail.Link(p, p + 1, 0.5L);
  }
  // Grounds leaf 1, making the rail system nonsingular.
  rail.Add(1, 1, 1);
  rail.b[0] = 1;
  rail.b[leaves] = -0.25L;

  for (const auto& [name, net] : {std::pair{"grid", &grid}, std::pair{"rail", &rail}}) {
    auto s = Linear(net->a, net->b);
    // The systems are linear, so ten iterations leave ample room.
    s->MaxIterations = 10;
    s->Solve();
    ASSERT_EQ(s->Status, kStatusOk) << name;
    const std::vector<Extended> x = DenseSolve(net->a, net->b);
    for (size_t j = 0; j < x.size(); ++j) {
      const double expected = static_cast<double>(x[j]);
      // Relative tolerance, plus 1e-15 absolute for values near zero.
      EXPECT_NEAR(static_cast<double>(s->x[j]), expected, 1e-12 * std::fabs(expected) + 1e-15)
          << name << " " << j;
    }
  }
}

TEST(Eq, EqualResistorGridIsOrderedSparsestFirst) {
  // Every interior node has the same diagonal, so the magnitudes tie and
  // the Markowitz counts decide. Keeping the first of the tied entries fills
  // in about 69,000 entries here; the sparsest first, about 22,500 (most of
  // them from the border, whose smaller diagonals come after the interior).
  const int side = 24, n = side * side;
  TNetworkMatrix grid(n);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int p = r * side + c;
      if (c + 1 < side) grid.Link(p, p + 1, 1e-3L);
      if (r + 1 < side) grid.Link(p, p + side, 1e-3L);
      // Every node also gets 1e-6 to ground, keeping the matrix nonsingular.
      grid.Add(p, p, 1e-6L);
    }
  grid.b[0] = 2e-4L;
  auto s = Linear(grid.a, grid.b);
  s->MaxIterations = 10;
  s->Solve();
  ASSERT_EQ(s->Status, kStatusOk);
  // The bound is 2 * 576 * 24 = 27,648, above the sparsest-first fill-in and well below that of
  // keeping the first tied entry.
  EXPECT_LT(s->FillInCount(), 2 * n * side);
  const std::vector<Extended> x = DenseSolve(grid.a, grid.b);
  for (int j = 0; j < n; ++j)
    EXPECT_NEAR(static_cast<double>(s->x[j]), static_cast<double>(x[j]), 1e-12 * std::fabs(static_cast<double>(x[j])))
        << j;
}

TEST(Eq, ReplayedEliminationsGiveTheFullAlgorithmsIterates) {
  // Sparse rows coupled through cubes: the diagonal slopes swing over
  // decades while Newton walks in from far away, so pivot rows change
  // between iterations (the replay must fall back) and stay put near the end
  // (it must replay). Every iterate must equal the full algorithm's to the bit.
  const int n = 14;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-1, 1);
  TMatrix a(n, std::vector<Extended>(n, kAbsent));
  std::vector<Extended> cube(n), b(n);
  for (int i = 0; i < n; ++i) {
    // Diagonals lie between 0.25 and 0.75.
    a[i][i] = 0.5L + u(random) / 4;
    a[i][(i + 1) % n] = u(random);
    // For i = 3 and 10 this overwrites the previous entry, since 3 * 5 + 3 = 18 = 4 (mod 14) and
    // 10 * 5 + 3 = 53 = 11 (mod 14).
    a[i][(i * 5 + 3) % n] = u(random);
    // Every third row has no cube term and is linear.
    cube[i] = i % 3 == 0 ? 0 : 0.2L + (u(random) + 1) / 2;
    b[i] = u(random) * 3;
  }
  auto f = [=](const TTestSystem& s, int i) {
    Extended r = -b[i] + cube[i] * s.x[i] * s.x[i] * s.x[i];
    for (int j = 0; j < n; ++j)
      if (!IsStructuralZero(a[i][j])) r += a[i][j] * s.x[j];
    return r;
  };
  auto df = [=](const TTestSystem& s, int i, int j) -> Extended {
    Extended d = IsStructuralZero(a[i][j]) ? 0 : a[i][j];
    if (i == j) d += 3 * cube[i] * s.x[i] * s.x[i];
    // Entries outside the pattern come back as kAbsent; the diagonal is always present.
    return i == j || !IsStructuralZero(a[i][j]) ? d : kAbsent;
  };
  std::vector<std::vector<std::vector<Extended>>> starts;
  int64_t replayed = 0, full = 0;
  // The replay run draws a random start; the full run reads that same start from the replay run's
  // first snapshot, so both walk the same path.
  for (bool replay : {true, false}) {
    TTestSystem s(n, f, df);
    s.ReplayEliminations = replay;
    s.RecordStarts = true;
    s.MaxIterations = 200;
    for (int i = 0; i < n; ++i) s.x[i] = replay ? 40 * u(random) : starts[0][0][i];
    s.Solve();
    EXPECT_EQ(s.Status, kStatusOk) << replay;
    // Residuals are checked through f directly, apart from the solver.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(static_cast<double>(f(s, i)), 0, 1e-12) << replay << " " << i;
    starts.push_back(s.Starts);
    if (replay) {
      replayed = s.ReplayedEliminations();
      full = s.FullEliminations();
    }
  }
  // Both paths must have been used: some eliminations replayed and more than one done in full.
  EXPECT_GT(replayed, 0);
  EXPECT_GT(full, 1);
  ASSERT_EQ(starts[0].size(), starts[1].size());
  for (size_t k = 0; k < starts[0].size(); ++k)
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(SameCellValue(starts[0][k][i], starts[1][k][i])) << "iterate " << k << " unknown " << i;
}

TEST(Eq, AnUnchangedMatrixGivesTheFullAlgorithmsIterates) {
  // A linear system solved again and again with new right-hand sides, its
  // diagonal scaled by a step that changes now and then (a linear circuit's
  // transient); in one variant only the first equation's diagonal, the
  // entry the solver asks last. Entries of equal magnitude make the pivot
  // rows depend on where the last elimination left the rows, so an
  // unchanged matrix does not always pick the same pivots again. Every
  // iterate of every solve must equal the full algorithm's to the bit, and
  // unchanged matrices must be reused.
  const int n = 12;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_real_distribution<double> u(0.5, 2);
  // Six of the nine consecutive pairs repeat the step and leave the matrix unchanged between
  // solves.
  const Extended steps[] = {1, 1, 1, 3, 3, 1, 1, 0.25L, 0.25L, 0.25L};
  // First all diagonals scale with the step, then only equation 0's.
  for (int scaledRows : {n, 1}) {
    // Ties in the first variant, none in the second.
    const Extended magnitudes[] = {1, -1, 0.5L, 2};
    // The first variant draws from four values with equal magnitudes, so ties are common; the
    // second draws from [0.5, 2), where ties are unlikely.
    auto value = [&] { return scaledRows == n ? magnitudes[pick(random)] : static_cast<Extended>(u(random)); };
    TMatrix a(n, std::vector<Extended>(n, kAbsent));
    for (int i = 0; i < n; ++i) {
      a[i][i] = value();
      a[i][(i + 1) % n] = value();
      a[(i + 4) % n][i] = value();
    }
    struct TRun {
      std::vector<std::vector<Extended>> starts;
      std::vector<uint8_t> status;
      int64_t reused = 0;
    };
    TRun runs[2];
    for (bool replay : {true, false}) {
      TRun& run = runs[replay ? 0 : 1];
      Extended h = 1;
      Extended t = 0;
      // Diagonal entries of scaled rows are divided by h.
      auto entry = [&](int i, int j) { return i == j && i < scaledRows ? a[i][j] / h : a[i][j]; };
      auto f = [&](const TTestSystem& s, int i) {
        // t moves by 0.7 per solve, so the right-hand side changes every time while the matrix
        // changes only with h.
        Extended r = std::sin(t + i);
        for (int j = 0; j < n; ++j)
          if (!IsStructuralZero(a[i][j])) r += entry(i, j) * s.x[j];
        return r;
      };
      // Absent entries pass through unchanged; f and df read h and t by reference, so changing
      // them between solves changes the system.
      auto df = [&](const TTestSystem&, int i, int j) { return IsStructuralZero(a[i][j]) ? a[i][j] : entry(i, j); };
      TTestSystem s(n, f, df);
      s.ReplayEliminations = replay;
      s.RecordStarts = true;
      s.MaxIterations = 20;
      // Each solve starts from the previous solve's solution.
      for (Extended step : steps) {
        h = step;
        t += 0.7L;
        s.Solve();
        run.status.push_back(s.Status);
      }
      run.starts = s.Starts;
      run.reused = s.ReusedEliminations();
    }
    SCOPED_TRACE(scaledRows);
    // The replay run must reuse more than five eliminations; the full run must reuse none.
    EXPECT_GT(runs[0].reused, 5);
    EXPECT_EQ(runs[1].reused, 0);
    EXPECT_EQ(runs[0].status, runs[1].status);
    ASSERT_EQ(runs[0].starts.size(), runs[1].starts.size());
    for (size_t k = 0; k < runs[0].starts.size(); ++k)
      for (int i = 0; i < n; ++i)
        ASSERT_TRUE(SameCellValue(runs[0].starts[k][i], runs[1].starts[k][i])) << "iterate " << k << " unknown " << i;
  }
}

TEST(Eq, DampingStartsAtTheSixthIteration) {
  // Newton on atan(x) from 1.4 overshoots further at every step and runs
  // away; damping must leave the first five steps alone, then shrink the
  // reversed step, after which the iteration settles at the root.
  auto f = [](const TTestSystem& s, int) { return std::atan(s.x[0]); };
  // d/dx atan(x) is 1 / (1 + x^2), so the Newton step is -atan(x) * (1 + x^2).
  auto df = [](const TTestSystem& s, int, int) { return 1 / (1 + s.x[0] * s.x[0]); };
  TTestSystem s(1, f, df);
  s.MaxIterations = 100;
  s.RecordStarts = true;
  // Prepare's structure pass records a snapshot too; clearing it afterwards makes Starts[k - 1]
  // the start of iteration k.
  s.Prepare();
  s.Starts.clear();
  s.x[0] = 1.4L;
  s.Solve();
  EXPECT_EQ(s.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(s.x[0]), 0, 1e-13);
  ASSERT_GE(s.Starts.size(), 8u);
  auto x = [&](size_t iteration) { return s.Starts[iteration - 1][0]; };
  for (size_t i = 1; i <= 5; ++i) {
    // From 1.4: atan(1.4) is about 0.9505, times 2.96 gives a step of about -2.81, landing near
    // -1.41, further out than the start.
    const Extended newton = -std::atan(x(i)) * (1 + x(i) * x(i));
    EXPECT_NEAR(static_cast<double>(x(i + 1) - x(i)), static_cast<double>(newton),
                1e-15 * std::fabs(static_cast<double>(newton))) << i;
  }
  // Iteration 6 reverses the direction: its step is cut to 0.55 of the previous one.
  const Extended previous = x(6) - x(5), sixth = x(7) - x(6);
  EXPECT_NEAR(static_cast<double>(sixth), static_cast<double>(-0.55L * previous),
              1e-15 * std::fabs(static_cast<double>(previous)));

  TTestSystem undamped(1, f, df);
  undamped.SetConfiguration(Damping(false));
  undamped.MaxIterations = 100;
  undamped.x[0] = 1.4L;
  undamped.Solve();
  // Without damping the same start does not converge.
  EXPECT_NE(undamped.Status, kStatusOk);
}

TEST(Eq, IterationLimits) {
  struct Case {
    const char* name;
    bool damping;
    Extended start;
    int32_t maximum, minimum;
    uint8_t status;
    int32_t iterations;
  };
  // 2x - 4 = 0.
  const Case cases[] = {
      {"maximum 0: one iteration, unconverged", false, 0, 0, 0, kStatusIterationLimit, 1},
      {"maximum 0: one iteration from the solution", false, 2, 0, 0, kStatusOk, 1},
      {"maximum 0 with damping: the confirming step is missing", true, 2, 0, 0,
       kStatusIterationLimit, 1},
      {"converged on the last allowed iteration", false, 0, 2, 0, kStatusOk, 2},
      {"convergence on the iteration past the limit counts", false, 0, 1, 0, kStatusOk, 2},
      {"damping's confirming step would be past the limit", true, 0, 1, 0, kStatusIterationLimit, 2},
      {"minimum iterations are made after convergence", true, 0, 100, 7, kStatusOk, 7},
  };
  for (const Case& c : cases) {
    // 2x - 4 = 0 has its root at 2, so a start of 2 has zero residual from the first iteration.
    auto s = Linear({{2}}, {4});
    s->SetConfiguration(Damping(c.damping));
    s->MaxIterations = c.maximum;
    s->MinIterations = c.minimum;
    s->Prepare();
    s->x[0] = c.start;
    s->Solve();
    EXPECT_EQ(s->Status, c.status) << c.name;
    EXPECT_EQ(s->Iterations, c.iterations) << c.name;
  }
}

TEST(Eq, ConvergenceTestAtZeroAndAcrossZero) {
  struct Case {
    const char* name;
    Extended start, root, absTol;
    int32_t iterations;
  };
  // x - root = 0, undamped: a step passes either relatively or absolutely.
  const Case cases[] = {
      {"zero staying zero passes the relative test", 0, 0, 1e-30L, 1},
      {"sign change passes by the absolute tolerance", 1e-16L, -1e-16L, 1e-13L, 1},
      {"sign change fails without it", 1e-16L, -1e-16L, 1e-17L, 2},
      {"small relative step passes", 1000, 1000.1L, 1e-30L, 1},
      {"large relative step fails", 1000, 1002, 1e-30L, 2},
  };
  for (const Case& c : cases) {
    // x - root = 0 reaches the root in one step, so the iteration count shows whether that first
    // step already passes the test. A step of 0.1 from 1000 passes relatively, one of 2 does not;
    // the sign changes of 2e-16 pass only when ABSTOL exceeds them.
    auto s = Linear({{1}}, {c.root});
    TConfiguration config = Damping(false);
    config.ABSTOL = c.absTol;
    s->SetConfiguration(config);
    s->MaxIterations = 10;
    s->Prepare();
    s->x[0] = c.start;
    s->Solve();
    EXPECT_EQ(s->Status, kStatusOk) << c.name;
    EXPECT_EQ(s->Iterations, c.iterations) << c.name;
  }
}

TEST(Eq, FailureStatuses) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TTestSystem>()> make;
    uint8_t status;
  };
  auto nanResidual = [] {
    return std::make_unique<TTestSystem>(
        1, [](const TTestSystem&, int) { return std::nan(""); },
        [](const TTestSystem&, int, int) -> Extended { return 1; });
  };
  auto throwingResidual = [] {
    return std::make_unique<TTestSystem>(
        1, [](const TTestSystem&, int) -> Extended { throw std::runtime_error("residual"); },
        [](const TTestSystem&, int, int) -> Extended { return 1; });
  };
  // Prepare runs before the throw is switched on, so the structure pass succeeds and the throw
  // comes from a solve evaluation.
  auto throwingEvaluation = [] {
    auto s = Linear({{1}}, {1});
    s->Prepare();
    s->ThrowOnEvaluate = true;
    return s;
  };
  auto overflowingStep = [] {
    // The step would be 1e4900 / 1e-99 = 1e4999; the case expects the last-pivot status for it.
    return std::make_unique<TTestSystem>(
        1, [](const TTestSystem&, int) { return 1e4900L; },
        [](const TTestSystem&, int, int) { return 1e-99L; });
  };
  auto noRoot = [] {
    // x^2 + 1 has no real root; the 1e-3 added to the derivative keeps it from vanishing at x = 0.
    return std::make_unique<TTestSystem>(
        1, [](const TTestSystem& s, int) { return s.x[0] * s.x[0] + 1; },
        [](const TTestSystem& s, int, int) { return 2 * s.x[0] + 1e-3L; });
  };
  // The dependent pair in the first case gives the singular status, while the fully dependent 2x2
  // gives the last-pivot status; the tiny pivot is 1e-101.
  const Case cases[] = {
      {"zero column after elimination",
       [] { return Linear({{1, 1, kAbsent}, {1, 1, kAbsent}, {kAbsent, kAbsent, 0.5L}}, {1, 2, 3}); },
       kStatusSingular},
      {"column without entries", [] { return Linear({{1, kAbsent}, {2, kAbsent}}, {1, 2}); },
       kStatusLastPivot},
      {"zero last pivot", [] { return Linear({{1, 1}, {1, 1}}, {1, 2}); }, kStatusLastPivot},
      {"tiny last pivot", [] { return Linear({{1e-101L}}, {1}); }, kStatusLastPivot},
      {"overflowing step", overflowingStep, kStatusLastPivot},
      {"residual not a number", nanResidual, kStatusResidualFault},
      {"residual throws", throwingResidual, kStatusResidualFault},
      {"evaluation throws", throwingEvaluation, kStatusResidualFault},
      {"no root", noRoot, kStatusIterationLimit},
  };
  for (const Case& c : cases) {
    auto s = c.make();
    s->MaxIterations = 20;
    s->Solve();
    EXPECT_EQ(s->Status, c.status) << c.name;
  }
}

TEST(Eq, TooManyUnknownsAreRefused) {
  // Registering kMaxUnknowns + 1 cells leaves N at kMaxUnknowns and sets the refusal status.
  TTestSystem s(
      kMaxUnknowns + 1, [](const TTestSystem&, int) -> Extended { return 0; },
      [](const TTestSystem&, int, int) -> Extended { return kAbsent; });
  EXPECT_EQ(s.N(), kMaxUnknowns);
  EXPECT_EQ(s.Status, kStatusTooManyUnknowns);
  // Clearing Status does not unlock the solver: Solve reports the refusal again without preparing
  // or evaluating.
  s.Status = kStatusOk;
  s.Solve();
  EXPECT_EQ(s.Status, kStatusTooManyUnknowns);
  EXPECT_FALSE(s.Prepared());
  EXPECT_EQ(s.Evaluations, 0);

  // After ClearUnknowns registration starts over: the new cell is zeroed and gets index 0, and the
  // old cells are unknown to the system.
  s.ClearUnknowns();
  Extended cell = 5;
  s.AddUnknown(&cell);
  EXPECT_EQ(cell, 0);
  EXPECT_EQ(s.IndexOfUnknown(&cell), 0);
  EXPECT_EQ(s.IndexOfUnknown(&s.x[0]), -1);
}

TEST(Eq, RandomRestart) {
  // x - 3 = 0 converges; y^2 + 1 = 0 never does.
  auto make = [] {
    auto s = std::make_unique<TTestSystem>(
        2,
        [](const TTestSystem& s, int i) { return i == 0 ? s.x[0] - 3 : s.x[1] * s.x[1] + 1; },
        [](const TTestSystem& s, int i, int j) -> Extended {
          if (i != j) return kAbsent;
          return i == 0 ? 1 : 2 * s.x[1] + 0.25L;
        });
    // Six iterations: x converges, y cannot.
    s->MaxIterations = 6;
    s->RecordStarts = true;
    s->x[1] = 1;
    s->Solve();
    return s;
  };
  auto s = make();
  ASSERT_EQ(s->Status, kStatusIterationLimit);
  // Converged and StartValue take working positions, not registration indices.
  const int kx = s->WorkingPosition(0), ky = s->WorkingPosition(1);
  ASSERT_TRUE(s->Converged(kx));
  ASSERT_FALSE(s->Converged(ky));
  const Extended xStart = s->StartValue(kx), yStart = s->StartValue(ky);

  s->Starts.clear();
  s->SetRandomSeed(42);
  // The drawn value must stay below 10 in magnitude, as checked below.
  s->RandomRestart(10);
  EXPECT_EQ(s->Status, kStatusIterationLimit);
  ASSERT_FALSE(s->Starts.empty());
  const std::vector<Extended> first = s->Starts.front();
  // The converged unknown goes back to its start; the other is drawn anew.
  EXPECT_EQ(first[0], xStart);
  EXPECT_NE(first[1], yStart);
  EXPECT_LT(std::fabs(first[1]), 10);

  // Near the limit every unknown is tested, so two failing unknowns are both
  // marked whatever their order.
  TTestSystem twoFailing(
      2, [](const TTestSystem& s, int i) { return s.x[i] * s.x[i] + 1; },
      [](const TTestSystem& s, int i, int j) -> Extended {
        return i == j ? 2 * s.x[i] + 0.25L : kAbsent;
      });
  twoFailing.MaxIterations = 6;
  twoFailing.Solve();
  ASSERT_EQ(twoFailing.Status, kStatusIterationLimit);
  EXPECT_FALSE(twoFailing.Converged(0));
  EXPECT_FALSE(twoFailing.Converged(1));

  // The same seed must draw the same new start.
  auto again = make();
  again->Starts.clear();
  again->SetRandomSeed(42);
  again->RandomRestart(10);
  EXPECT_EQ(again->Starts.front()[1], first[1]);

  // A start where the derivative vanishes fails; a restart leaves it.
  TTestSystem flat(
      1, [](const TTestSystem& s, int) { return s.x[0] * s.x[0] - 4; },
      [](const TTestSystem& s, int, int) { return 2 * s.x[0]; });
  // From the zeroed start the derivative 2x is 0, which fails with the last-pivot status; a
  // restart moves x away from 0.
  flat.MaxIterations = 100;
  flat.Solve();
  EXPECT_EQ(flat.Status, kStatusLastPivot);
  flat.RandomRestart(10);
  EXPECT_EQ(flat.Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(std::fabs(flat.x[0])), 2, 1e-12);
}

TEST(Eq, MissingDerivativeIsZeroAndChecked) {
  // x + 2y - 5 = 0 and y - 1 = 0; the first equation cannot give d/dy. The
  // solver uses 0 there (a chord step) and still gets to (3, 1).
  auto make = [](bool throwInstead, Extended slope) {
    return std::make_unique<TTestSystem>(
        2,
        [slope](const TTestSystem& s, int i) { return i == 0 ? s.x[0] + slope * s.x[1] - 5 : s.x[1] - 1; },
        [throwInstead](const TTestSystem&, int i, int j) -> Extended {
          // Equation 0's slope in y cannot be had, either as kNoDerivative or as a throw.
          if (i == 0 && j == 1) {
            if (throwInstead) throw std::runtime_error("no derivative");
            return kNoDerivative;
          }
          // Equation 1 has no x entry.
          if (i == 1 && j == 0) return kAbsent;
          return 1;
        });
  };
  struct Case {
    const char* name;
    bool throwInstead;
    Extended slope;
    bool reported;
  };
  const Case cases[] = {
      {"positive slope is reported", false, 2, true},
      {"a throwing derivative counts as missing", true, 2, true},
      {"zero slope is plausible", false, 0, false},
      {"negative slope is not reported", false, -2, false},
  };
  for (const Case& c : cases) {
    auto s = make(c.throwInstead, c.slope);
    TRecordingUserInterface ui;
    s->SetUserInterface(&ui);
    s->SetConfiguration(Damping(false));
    s->MaxIterations = 50;
    s->Solve();
    ASSERT_EQ(s->Status, kStatusOk) << c.name;
    // The missing derivative still counts as a structural entry: 3 of the 4.
    EXPECT_EQ(s->StructuralEntryCount(), 3) << c.name;
    // With y = 1 the first equation gives x = 5 - slope.
    EXPECT_NEAR(static_cast<double>(s->x[0]), static_cast<double>(5 - c.slope), 1e-12) << c.name;
    EXPECT_EQ(s->x[1], 1) << c.name << ": the probed unknown is restored";
    // Only a positive slope produces a report, as the cases list.
    ASSERT_EQ(!ui.entries.empty(), c.reported) << c.name;
    if (!c.reported) continue;
    const std::string& text = ui.entries.front().text;
    EXPECT_EQ(ui.entries.front().kind, TMsgKind::Error);
    const std::string head = "Internal algorithm error.\r\rIn model: 0\rApprox: ";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    // The message carries the estimated slope, about 2, and numbers equation and unknown from 1.
    EXPECT_NEAR(std::stod(text.substr(head.size())), 2, 1e-6) << text;
    EXPECT_NE(text.find("\rEq no.: 1\rUnknown no.: 2 [$"), std::string::npos) << text;
    EXPECT_NE(text.find("]\rRes2: "), std::string::npos) << text;
    EXPECT_NE(text.find("\rRes3: "), std::string::npos) << text;
    EXPECT_NE(text.find("\rUnknown: 0\rDelta: "), std::string::npos) << text;
  }
}

TEST(Eq, PrepareAgainAndReleaseKeepTheUnknowns) {
  // 4y = 8 gives y = 2, then x + y = 3 gives x = 1.
  auto s = Linear({{kAbsent, 4}, {1, 1}}, {8, 3});
  s->MaxIterations = 10;
  s->Solve();
  ASSERT_EQ(s->Status, kStatusOk);
  const std::vector<Extended*> registered = s->RegisteredUnknowns();
  // Preparing again keeps the registration order unchanged.
  s->Prepare();
  EXPECT_EQ(s->RegisteredUnknowns(), registered);
  // Release drops the prepared state but keeps the unknowns; the next Solve works from there.
  s->Release();
  EXPECT_FALSE(s->Prepared());
  EXPECT_EQ(s->N(), 2);
  EXPECT_EQ(s->IndexOfUnknown(&s->x[1]), 1);
  s->x[0] = s->x[1] = 0;
  s->Solve();
  EXPECT_EQ(s->Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(s->x[0]), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(s->x[1]), 2, 1e-15);
}

}  // namespace
}  // namespace nodra::engine
