#pragma once
// Numerical check of a model's analytic derivatives. For every analysis kind
// of a case, at several pseudo-random bias points (and both integration
// orders in a transient, with two stored points of history), every
// (equation, unknown) pair must satisfy:
//   - a derivative that is not the structural zero equals the central
//     difference of the residual (Evaluate runs after every perturbation);
//   - the structural zero only where the residual does not move at all;
//   - the set of structural entries is the same at every bias point;
//   - (strict cases) a present entry depends on its unknown somewhere.
// A new model is one table row:
//   {.name = "Diode", .model = "D", .kinds = {1, 2, 3}, .voltageScale = 0.4}

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/partica/fake_host.h"

namespace nodra::partica::test {

struct TDerivativeCase {
  const char* name;   // row name, letters, digits and '_' only
  const char* model;  // name for CreateElement
  std::vector<int> kinds;
  // Parameter values set before Connect.
  std::vector<std::pair<const char*, Extended>> parameters = {};
  // Runs after the random bias is set, before the check (state, special bias).
  void (*prepare)(TFakeHost& host) = nullptr;
  // Bias values are uniform in [-scale, scale] by the role of the unknown.
  Extended voltageScale = 1;
  Extended currentScale = 1E-3L;
  // Relative agreement of derivative and central difference.
  Extended tolerance = 1E-12L;
  // Relative step of the central difference (of max(|x|, scale)).
  Extended step = 1E-6L;
  // Transient: distance between the stored points and the present time.
  Extended timeStep = 1E-6L;
  int biasPoints = 3;
  // A present entry whose residual never moves is an error, unless a
  // parameter value of the case makes the dependence vanish (R = 0).
  bool strictPresence = true;
};

inline std::ostream& operator<<(std::ostream& os, const TDerivativeCase& c) { return os << c.name; }

namespace detail {

inline std::string Num(Extended x) {
  std::ostringstream os;
  os << std::setprecision(20) << x;
  return os.str();
}

inline void FillRandom(TFakeHost& host, const TDerivativeCase& c, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (const TUnknown& x : host.Unknowns()) {
    Extended scale = x.role == TCellRole::Current ? c.currentScale : c.voltageScale;
    *x.cell = static_cast<Extended>(u(rng)) * scale;
  }
}

// Brings the host to a solvable state of `kind` the way the engine does.
inline void SetUpKind(TFakeHost& host, const TDerivativeCase& c, int kind, int order, int bias,
                      std::mt19937_64& rng) {
  TModelObject& m = host.Model();
  if (kind == kKindTransient) {
    host.SetKind(kKindTransient);
    host.SetIntegrationOrder(order);
    for (int k = 0; k < 2; ++k) {
      host.SetX(k * c.timeStep);
      FillRandom(host, c, rng);
      host.StoreAndAccept();
    }
    host.SetX(2 * c.timeStep);
  } else if (IsComplexKind(kind)) {
    host.SetKind(kKindDC);
    FillRandom(host, c, rng);
    m.Evaluate();
    m.BiasPointDone();
    host.SetKind(kind);
    host.SetFrequency(1E3L * (1 + bias));
  } else {
    host.SetKind(kind);
  }
  FillRandom(host, c, rng);
  if (c.prepare) c.prepare(host);
  m.Evaluate();
}

}  // namespace detail

inline ::testing::AssertionResult CheckDerivatives(const TDerivativeCase& c) {
  std::vector<std::string> errors;
  auto fail = [&](const std::string& text) {
    if (errors.size() < 25) errors.push_back(text);
  };
  for (int kind : c.kinds) {
    std::optional<std::vector<bool>> pattern;  // true: structural zero
    std::map<std::size_t, bool> depends;       // present entry -> residual moved somewhere
    std::vector<std::string> labels;
    std::vector<int> orders = kind == kKindTransient ? std::vector<int>{1, 2} : std::vector<int>{1};
    // Runs: every order and bias point with the case's parameters, plus one
    // with the defaults, whose structure must be the same.
    struct TRun {
      int order, bias;
      bool defaults;
    };
    std::vector<TRun> runs;
    for (int order : orders)
      for (int bias = 0; bias < c.biasPoints; ++bias) runs.push_back({order, bias, false});
    if (!c.parameters.empty()) runs.push_back({orders.back(), 0, true});
    for (const TRun& run : runs) {
      {
        int order = run.order, bias = run.bias;
        std::string where = std::string(c.name) + " kind " + std::to_string(kind) +
                            (kind == kKindTransient ? " order " + std::to_string(order) : "") +
                            " bias " + std::to_string(bias) +
                            (run.defaults ? " default parameters" : "") + ": ";
        auto host = MakeHost(c.model);
        if (!host) return ::testing::AssertionFailure() << "no model " << c.model;
        if (!run.defaults)
          for (const auto& [name, value] : c.parameters) host->SetParameter(name, value);
        host->Connect();
        std::mt19937_64 rng(std::hash<std::string>{}(where));
        detail::SetUpKind(*host, c, kind, order, bias, rng);
        TModelObject& m = host->Model();
        std::vector<TUnknown> unknowns = host->Unknowns();
        int equations = host->EquationCount();
        std::vector<bool> structural;
        labels.clear();
        for (int eq = 1; eq <= equations; ++eq) {
          for (const TUnknown& u : unknowns) {
            std::string entry = "eq " + std::to_string(eq) + " / " + u.label;
            labels.push_back(entry);
            m.Evaluate();
            Extended d = m.Derivative(eq, u.cell);
            Extended r0 = m.Residual(eq);
            Extended x = *u.cell;
            Extended scale = u.role == TCellRole::Current ? c.currentScale : c.voltageScale;
            Extended h = c.step * std::max(std::fabs(x), scale);
            Extended xp = x + h, xm = x - h;
            *u.cell = xp;
            m.Evaluate();
            Extended rp = m.Residual(eq);
            *u.cell = xm;
            m.Evaluate();
            Extended rm = m.Residual(eq);
            *u.cell = x;
            m.Evaluate();
            bool moved = rp != r0 || rm != r0;
            structural.push_back(IsStructuralZero(d));
            std::size_t index = structural.size() - 1;
            if (IsStructuralZero(d)) {
              if (moved)
                fail(where + entry + ": structural zero, but the residual moves (" + detail::Num(r0) +
                     " -> " + detail::Num(rp) + ")");
              continue;
            }
            depends[index] = depends[index] || moved;
            if (IsNoDerivative(d) || !std::isfinite(d)) {
              fail(where + entry + ": no derivative (" + detail::Num(d) + ")");
              continue;
            }
            Extended fd = (rp - rm) / (xp - xm);
            // Rounding of the residual itself limits what the difference can show.
            Extended eps = std::numeric_limits<Extended>::epsilon();
            Extended noise = 16 * eps * (std::fabs(rp) + std::fabs(rm)) / (xp - xm);
            Extended allowed = c.tolerance * std::max(std::fabs(d), std::fabs(fd)) + noise;
            if (!(std::fabs(d - fd) <= allowed))
              fail(where + entry + ": derivative " + detail::Num(d) + ", central difference " + detail::Num(fd));
          }
        }
        if (!pattern) {
          pattern = structural;
        } else if (*pattern != structural) {
          fail(where + "the structural entries differ from the first bias point");
        }
      }
    }
    if (c.strictPresence) {
      for (const auto& [index, moved] : depends)
        if (!moved && index < labels.size())
          fail(std::string(c.name) + " kind " + std::to_string(kind) + ": " + labels[index] +
               " is present but the residual never depends on it");
    }
  }
  if (errors.empty()) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure();
  for (const std::string& e : errors) result << "\n  " << e;
  return result;
}

}  // namespace nodra::partica::test
