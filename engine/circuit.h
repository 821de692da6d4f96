#pragma once
// One compiled circuit: the flat list of elements and nodes built from the
// root object "main", the numbering of unknowns and equations per analysis
// kind, and (through TEq) the equation system itself. Cells are shared, never
// copied: a node's voltage cell is the cell every connected element reads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/eq.h"
#include "engine/watch.h"
#include "ntl/error_info.h"
#include "ntl/property_list.h"

namespace nodra::engine {

class TElement;

// Last kind of a task that swept a parameter (never tags a task).
inline constexpr int32_t kKindParameterSwept = 5;

class TCircuit : public TEq {
 public:
  // Takes ownership of the compiled root object.
  explicit TCircuit(std::unique_ptr<ntl::TPropertyList> root);
  ~TCircuit() override;

  std::string ResultsFileName;
  std::vector<std::string> Fingerprints;  // entry 0: decimal fingerprint of the database
  std::vector<TElement*> Elements;        // flat: elements followed by the nodes they created
  std::vector<TWatch> DCWatches, ACWatches;
  std::vector<int32_t> FourierMapRe, FourierMapIm;  // kind-1 index -> kind-3 indices
  std::vector<TParameterWatch> Parameters;          // every sweepable float parameter
  int32_t ElementCount = 0;
  int32_t NodeCount = 0;
  int32_t DCUnknownCount = 0;
  int32_t ACUnknownCount = 0;
  struct TEquationRecord {
    int32_t Element;  // index in Elements
    int32_t Local;    // equation number within the element, from 1
  };
  std::vector<TEquationRecord> Equations;

  // Results: the buffer list (shared with a newer circuit when borrowed).
  TDataBufferList OwnBuffers;
  TDataBufferList* Buffers = &OwnBuffers;
  TDataBuffer* CurrentBuffer = nullptr;

  Extended X = 0;          // sweep value; time in a transient
  Extended Frequency = 1;  // hertz
  uint8_t Kind = 0;        // kind the present equation system was built for
  Extended* SweptVariable = &X;
  int32_t PreferredTask = 0;
  Extended Step = 0;
  Extended SavedSweptValue = 0;
  Extended SavedRepeatValue = 0;
  Extended* RepeatCell = nullptr;
  int32_t LastKind = 0;

  // First error met by the parameter links (the expression's record with the
  // parameter's full name as its token).
  ntl::TErrorInfo Error;

  ntl::TPropertyList& Root() { return *root_; }
  ntl::TPropertyList* RootPtr() { return root_.get(); }

  // Flattens the root object into Elements. Sets Status on failure.
  void BuildDatabase();
  // Numbers unknowns and equations for kind and prepares the matrix structure.
  void BuildSystem(uint8_t kind);
  // Rebuilds the structure for another kind without renumbering.
  void SetKind(uint8_t kind);
  // Kinds 1 and 4: re-resolves every element's parameter links (stops at the first failure).
  void EvaluateParameters();
  void EvaluateElements() override;
  void AddElement(TElement* element) { Elements.push_back(element); }

  Extended Residual(int32_t i) override;
  Extended Derivative(int32_t i, Extended* cell) override;

  // Values the engine services read.
  int32_t PointCount() const { return CurrentBuffer ? CurrentBuffer->Count() : 0; }

 private:
  std::unique_ptr<ntl::TPropertyList> root_;
};

}  // namespace nodra::engine
