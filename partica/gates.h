#pragma once
// Logic gates with a transport delay and an output resistance: "NOT" and the
// two-input "AND", "NAND", "OR", "NOR", "XOR", "NXOR". The inputs sense
// voltage without drawing current; the output is the level behind the
// resistance Rout. In a
// transient each input is read DELAY back from the stored points, so a gate
// keeps no state of its own. For small signals the output is held at ground.

#include "partica/root_model.h"

namespace nodra::partica {

// Common part of every gate. The logic function is the first operation after
// the 33 of the model interface.
class TGate : public TRootModel {
 public:
  // Output high for the input states a (and b for two-input gates).
  virtual bool LogicFunction(bool a, bool b) = 0;

  void Evaluate() override;
  Extended Residual(std::int32_t eq) override;
  Extended Derivative(std::int32_t eq, Extended* p) override;

  static constexpr int kMaxInputs = 2;
  Extended* VIn[kMaxInputs] = {};
  Extended* VInIm[kMaxInputs] = {};
  Extended* VOut = nullptr;
  Extended* VOutIm = nullptr;
  Extended* IOut = nullptr;
  Extended* IOutIm = nullptr;
  Extended* Rout = nullptr;
  Extended* DELAY = nullptr;
  Extended* Vlo = nullptr;
  Extended* Vhi = nullptr;
  Extended* Vbreak = nullptr;

 protected:
  // Declares "#Out" and the parameters, after the inputs.
  void DeclareOutput();
  // How many points back the inputs are read at the present time.
  std::int32_t DelaySteps();
  bool InputHigh(Extended v) const;

  int InputCount = 0;

 private:
  int Kind = 0;
  Extended Level = 0;
};

// "NOT": Vlo while its input is high, Vhi otherwise; an input exactly at
// Vbreak counts as high.
class TNOT : public TGate {
 public:
  TNOT() { InputCount = 1; }
  void Declare() override;
  bool LogicFunction(bool a, bool b) override;
};

// "AND" and the base of the other two-input gates: Vhi when the logic
// function of the inputs is true; an input exactly at Vbreak counts as low.
class TAND : public TGate {
 public:
  TAND() { InputCount = 2; }
  void Declare() override;
  bool LogicFunction(bool a, bool b) override;
};

class TNAND : public TAND {
 public:
  bool LogicFunction(bool a, bool b) override;
};

class TOR : public TAND {
 public:
  bool LogicFunction(bool a, bool b) override;
};

class TNOR : public TAND {
 public:
  bool LogicFunction(bool a, bool b) override;
};

class TXOR : public TAND {
 public:
  bool LogicFunction(bool a, bool b) override;
};

class TNXOR : public TAND {
 public:
  bool LogicFunction(bool a, bool b) override;
};

}  // namespace nodra::partica
