#pragma once
// What a result formula reads: circuit variables (a name and the watch
// components that sum to its value) and stored samples. The engine's watches
// and result buffers implement these; tests use the simple records below.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ntl/extended.h"

namespace nodra::ntl {

struct TWatchComponent {
  enum TType : uint8_t { kValue = 1, kCurrent = 2, kConstant = 3 };
  TType Type = kValue;
  int32_t Index = -1;      // kValue: the unknown; kCurrent: the real unknown
  int32_t ImagIndex = -1;  // kCurrent: the imaginary unknown, -1 when there is none
  Extended Coefficient = 1;  // kCurrent: the sign (+1 or -1)
  Extended Constant = 0;     // kConstant: the value
};

// One named circuit variable, such as "R1:I" or "out:V".
class IVariableRecord {
 public:
  virtual ~IVariableRecord() = default;
  virtual std::string_view Name() const = 0;
  virtual int32_t ComponentCount() const = 0;
  virtual TWatchComponent Component(int32_t i) const = 0;
};

class IVariableList {
 public:
  virtual ~IVariableList() = default;
  virtual int32_t Count() const = 0;
  virtual const IVariableRecord* At(int32_t i) const = 0;
};

// Stored samples of one analysis.
class IResultSource {
 public:
  virtual ~IResultSource() = default;
  virtual int32_t PointCount() const = 0;
  // Value of unknown `index` at sample `sample`; 0 for an index outside the point.
  virtual Extended ValueAt(int32_t sample, int32_t index) const = 0;
  // 1 DC, 2 transient, 3 frequency, 4 AC parametric, 6 Fourier.
  virtual int AnalysisType() const = 0;
};

// Analysis types whose values are complex.
inline bool IsFrequencyDomain(int analysisType) {
  return analysisType == 3 || analysisType == 4 || analysisType == 6;
}

// Plain records for callers that have no watch objects of their own.
struct TVariableRecord : IVariableRecord {
  std::string VarName;
  std::vector<TWatchComponent> Components;
  std::string_view Name() const override { return VarName; }
  int32_t ComponentCount() const override { return static_cast<int32_t>(Components.size()); }
  TWatchComponent Component(int32_t i) const override { return Components[static_cast<size_t>(i)]; }
};

struct TVariableVector : IVariableList {
  std::vector<TVariableRecord> Items;
  int32_t Count() const override { return static_cast<int32_t>(Items.size()); }
  const IVariableRecord* At(int32_t i) const override { return &Items[static_cast<size_t>(i)]; }
};

}  // namespace nodra::ntl
