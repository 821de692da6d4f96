#pragma once
// One compiled circuit: the flat list of elements and nodes built from the
// root object "main", the numbering of unknowns and equations per analysis
// kind, and (through TEq) the equation system itself. Cells are shared, never
// copied: a node's voltage cell is the cell every connected element reads.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/eq.h"
#include "engine/watch.h"
#include "modelapi/model_api.h"
#include "ntl/error_info.h"
#include "ntl/property_list.h"

namespace nodra {
class IUserInterface;
}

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
    TModelObject* Target;  // what answers it: the element's Behaviour()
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
  // An element's equations see its own unknowns and the cells of its pins.
  bool CandidateCells(int32_t i, std::vector<Extended*>& cells) override;
  bool FixedDerivatives(int32_t i) override;

  // Values the engine services read.
  int32_t PointCount() const { return CurrentBuffer ? CurrentBuffer->Count() : 0; }

  // Where analyses show their messages (also given to the solver); nullptr
  // shows nothing. Not owned.
  void SetUserInterface(IUserInterface* ui);
  IUserInterface* UserInterface() const { return ui_; }
  // Newton iterations of every solve the analyses made (statistics).
  int64_t NewtonIterations = 0;
  // Transient steps taken back: by the truncation-error test, and halved
  // because Newton did not converge (statistics).
  int64_t RejectedByTruncation = 0;
  int64_t RejectedByConvergence = 0;

  // Tasks, buffers and watches (circuit_tasks.cpp).
  // Reuses a buffer of an identical task or creates the task's buffers, then
  // makes it current (StartTask). The current buffer, or nullptr when the
  // task was refused or dropped.
  TDataBuffer* FindOrCreateTask(uint8_t kind, Extended start, Extended stop, Extended originCode,
                                bool biasStart, const TSimulationData& record, int32_t identifier,
                                bool useIdentifier);
  // Appends the unknowns at the swept value to the current buffer, then Accept on every element.
  void StorePoint();
  void BuildWatchLists();
  void BuildWatches(TWatchList& list, ntl::TPropertyList& object, const std::string& prefix);
  // True when every buffer is complete or stopped.
  bool AllTasksDone();
  bool SaveResults() const;
  bool LoadResults(const std::string& fileName);
  // The parameter of that name (case-insensitive), or nullptr.
  const TParameterWatch* FindParameter(std::string_view name) const;
  // Removes and frees a buffer of the list (clearing the current buffer if it was).
  void RemoveBuffer(const TDataBuffer* buffer);
  // Prepares the circuit for computing into buffer.
  void StartTask(TDataBuffer* buffer);
  // One unit of work: at most one stored point of the current (or next) task.
  void RunSlice();
  // Frees every buffer no window shows, keeping the first operating point
  // buffer; buffers of a kind no analysis computes go too.
  void DropOrphanBuffers(const std::set<int32_t>& shownTasks);
  // Whether some buffer of the identifier holds exactly this task (the first
  // run of a repeated task carries the record's first repeat value).
  bool HoldsTask(int32_t identifier, uint8_t kind, Extended start, Extended stop, bool biasStart,
                 const TSimulationData& record) const;
  // Frees every buffer of the identifier.
  void RemoveTask(int32_t identifier);

  // DC analysis (dc_analysis.cpp).
  // Newton, then source stepping, then random restarts; result in Status.
  virtual void OperatingPoint();
  void SourceStepping();
  // The DC operating point task: one point, message 65203 on failure.
  void RunOperatingPointTask();
  // Sweep of a named parameter (DC and AC parametric): finds the parameter,
  // computes the bias point, writes the first value. False when the task was
  // dropped (Status 255) or the system could not be built.
  bool PrepareParameterSweep();

  // Sweeps and the transient (transient.cpp).
  void InitTransient();
  // Computes and stores the next point of the current task, or ends it.
  void SweepStep();
  // Truncation-error test of a transient step; may change h.
  bool StepControl(Extended& h);
  // Every element's Predict with the Lagrange weights for time t.
  void PredictAt(Extended t);

  // Kinds that other analyses fill in (analysis_hooks.cpp).
  void PrepareFrequencyTask();  // a frequency task without points
  void FrequencyPointFailed();  // a frequency point after the third could not be solved
  void FourierStep();

 private:
  // Solve / RandomRestart counting the iterations.
  void SolveCounted();
  void RandomRestartCounted(Extended spread);
  void ShowMessage(const std::string& text);
  // Shows the parameter error the links recorded (status 5).
  void ReportParameterFault();
  // Ends the current task with a message: stopped, stop X at the swept value.
  void FailTask(int message);
  void CopyIntoUnknowns(const TDataPoint& point);

  IUserInterface* ui_ = nullptr;
  std::vector<Extended> scratch_;    // unknown values of a point being stored
  std::vector<Extended> slope_;      // per unknown: the linear prediction of a sweep step
  std::vector<Extended> corrector_;  // per unknown: the solution under the truncation-error test

  std::unique_ptr<ntl::TPropertyList> root_;
};

}  // namespace nodra::engine
