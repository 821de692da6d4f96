#pragma once
// The seam between the program and every model library: the table of 33
// virtual operations shared slot for slot by the engine element and the
// library's model base, the two marker values of a cell, and the three
// entry points a model library exports. Includes nothing of the program, so
// a model library builds against this header alone.

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace nodra {

// Same alias as ntl/extended.h (an identical alias may be declared twice).
using Extended = long double;

namespace engine {
class TCircuit;
}

// Both sides must agree on the 80-bit extended format of the cells.
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "cells are 80-bit x87 extended values");

// Number of bytes of a cell that carry its value (the rest is padding).
inline constexpr std::size_t kCellSignificantBytes = 10;

// Derivative of an equation that does not involve the unknown at all: the
// engine leaves the entry out of the matrix structure. Compared exactly.
inline constexpr Extended kStructuralZero = std::numeric_limits<Extended>::min();

// "No analytical derivative" (exponent field 0x43F1, mantissa
// 0xc6518a74ebd03cfd: one unit in the last place below the literal 1.7E304L,
// so compare with IsNoDerivative, never with 1.7E304L); also the residual
// the standard models give for an analysis kind they do not model.
inline constexpr Extended kNoDerivative = 0xc6518a74ebd03cfdp947L;

// The same as comparing the ten bytes with memcmp, as two integer compares
// (a call to memcmp per matrix entry showed in profiles).
inline bool SameCellValue(Extended a, Extended b) {
  static_assert(kCellSignificantBytes == sizeof(std::uint64_t) + sizeof(std::uint16_t));
  std::uint64_t ma, mb;
  std::uint16_t ea, eb;
  std::memcpy(&ma, &a, sizeof ma);
  std::memcpy(&mb, &b, sizeof mb);
  std::memcpy(&ea, reinterpret_cast<const char*>(&a) + sizeof ma, sizeof ea);
  std::memcpy(&eb, reinterpret_cast<const char*>(&b) + sizeof mb, sizeof eb);
  return ma == mb && ea == eb;
}
// Both marks are normal numbers, so a value that is not equal to one is not
// it: that test keeps the value in its register (reading the bits of a value
// just returned stalls on every matrix entry).
inline bool IsStructuralZero(Extended x) { return x == kStructuralZero && SameCellValue(x, kStructuralZero); }
inline bool IsNoDerivative(Extended x) { return x == kNoDerivative && SameCellValue(x, kNoDerivative); }

// Analysis kinds as AnalysisKind reports them. 3 and 4 are complex: every
// unknown has a real and an imaginary cell.
inline constexpr int kKindDC = 1;
inline constexpr int kKindTransient = 2;
inline constexpr int kKindFrequency = 3;
inline constexpr int kKindACParametric = 4;
inline constexpr int kKindFourier = 6;
inline constexpr bool IsComplexKind(int kind) {
  return kind == kKindFrequency || kind == kKindACParametric;
}

// One model object. Cells are Extended values at fixed addresses; a "var
// cell pointer" argument is the address of one of the model's own pointer
// fields, into which the engine stores a cell address (at once or at
// Connect). Names are zero-terminated texts owned by the caller. Slots 1..21
// are engine services the model calls, 22..32 the model's behaviour the
// engine calls; the declaration order below is the slot order.
class TModelObject {
 public:
  virtual ~TModelObject() = default;

  // 0: binds the model to the engine element that owns it.
  virtual void SetHost(TModelObject* host) = 0;
  // 1: sensing pin without current; unconnected it is held at potential.
  virtual void DefineSupplyPin(const char* name, Extended** v, Extended** vIm,
                               Extended potential) = 0;
  // 2: string parameter; the engine writes the property text into *s.
  virtual void DefineStringParameter(const char* name, std::string* s,
                                     const char* defaultText) = 0;
  // 3: pin with its own branch current (flowing into the element).
  virtual void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i,
                         Extended** iIm) = 0;
  // 4: two pins sharing one branch current, from name1 through the element to name2.
  virtual void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i,
                             Extended** iIm, const char* name2, Extended** v2,
                             Extended** v2Im) = 0;
  // 5: float parameter; *p is (re)pointed at the parameter's cell.
  virtual void DefineParameter(const char* name, Extended** p, Extended defaultValue) = 0;
  // 6
  virtual void AddUnknown(Extended* p) = 0;
  // 7: a transient starting from the DC operating point.
  virtual bool StartsFromBiasPoint() = 0;
  // 8: one of the kK* kinds above.
  virtual int AnalysisKind() = 0;
  // 9: points already stored in the current result buffer.
  virtual std::int32_t PointCount() = 0;
  // 10: 1 implicit Euler, 2 trapezoidal rule.
  virtual std::int32_t IntegrationOrder() = 0;
  // 11, 12: swept variable and unknown value k points back (k <= 0: now).
  virtual Extended HistoryX(std::int32_t k) = 0;
  virtual Extended HistoryValue(Extended* p, std::int32_t k) = 0;
  // 13: copy saved by SaveState under key p, or *p.
  virtual Extended LoadState(Extended* p) = 0;
  // 14, 15: swept variable (time in a transient) and frequency in hertz.
  virtual Extended CurrentX() = 0;
  virtual Extended CurrentFrequency() = 0;
  // 16: the engine's own preparation; a library model does nothing here.
  virtual void Attach(engine::TCircuit* circuit) = 0;
  // 17..21
  virtual bool RemoveParameter(const char* name) = 0;
  virtual std::int32_t RenameProperty(const char* name, const char* newName) = 0;
  virtual void SetDefaultGraphic(const char* name) = 0;
  virtual void SetEquationCount(std::int32_t n) = 0;
  virtual void SaveState(Extended* p) = 0;

  // 22: d(equation eq)/d(unknown p), or kStructuralZero when eq does not
  // involve p. Which entries are structural depends only on the analysis kind.
  virtual Extended Derivative(std::int32_t eq, Extended* p) = 0;
  // 23: never called by the engine.
  virtual std::int32_t Reserved(std::int32_t eq, Extended* p) = 0;
  // 24: declares pins and parameters, once, right after SetHost.
  virtual void Declare() = 0;
  // 25: value of equation eq (numbered from 1) at the present cell values.
  virtual Extended Residual(std::int32_t eq) = 0;
  // 26: a point was stored (or a task starts): take it as the previous point.
  virtual void Accept() = 0;
  // 27: weights of the newest three stored points for the next time step.
  virtual void Predict(Extended w1, Extended w2, Extended w3) = 0;
  // 28: pins and parameters are bound; take nominal snapshots.
  virtual void Connect() = 0;
  // 29: once per Newton iteration before residuals and derivatives.
  virtual void Evaluate() = 0;
  // 30: the equation system of an analysis kind has been built.
  virtual void Init() = 0;
  // 31: the operating point before a frequency analysis has been found.
  virtual std::int32_t BiasPointDone() = 0;
  // 32: DC source stepping, 0 <= f <= 1.
  virtual void SetSourceFactor(Extended f) = 0;
};

// Entry points of a model library, exported under exactly these names.
inline constexpr const char* kCreateElementName = "CreateElement";
inline constexpr const char* kGetModelCountName = "GetModelCount";
inline constexpr const char* kGetModelNameName = "GetModelName";

extern "C" {
// A new model object of the class registered under name, or nullptr.
typedef TModelObject* (*TCreateElementProc)(const char* name);
// Number of names GetModelName lists.
typedef std::int32_t (*TGetModelCountProc)();
// One listed name (0 <= index < GetModelCount), owned by the library.
typedef const char* (*TGetModelNameProc)(std::int32_t index);
}

}  // namespace nodra
