#pragma once
// Library-side base of every model: answers each engine service by passing
// the call unchanged to the same slot of Host, and gives the model
// operations neutral defaults. A model calls its own inherited service to
// reach the engine.

#include "modelapi/model_api.h"

namespace nodra::partica {

class TAbstractElement : public TModelObject {
 public:
  TAbstractElement() = default;
  TAbstractElement(const TAbstractElement&) = delete;
  TAbstractElement& operator=(const TAbstractElement&) = delete;

  void SetHost(TModelObject* host) override;
  void DefineSupplyPin(const char* name, Extended** v, Extended** vIm,
                       Extended potential) override;
  void DefineStringParameter(const char* name, std::string* s, const char* defaultText) override;
  void DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i,
                 Extended** iIm) override;
  void DefinePinPair(const char* name1, Extended** v1, Extended** v1Im, Extended** i,
                     Extended** iIm, const char* name2, Extended** v2, Extended** v2Im) override;
  void DefineParameter(const char* name, Extended** p, Extended defaultValue) override;
  void AddUnknown(Extended* p) override;
  bool StartsFromBiasPoint() override;
  int AnalysisKind() override;
  std::int32_t PointCount() override;
  std::int32_t IntegrationOrder() override;
  Extended HistoryX(std::int32_t k) override;
  Extended HistoryValue(Extended* p, std::int32_t k) override;
  Extended LoadState(Extended* p) override;
  Extended CurrentX() override;
  Extended CurrentFrequency() override;
  // The engine's own preparation: nothing to do or pass on for a model.
  void Attach(engine::TCircuit* circuit) override;
  bool RemoveParameter(const char* name) override;
  std::int32_t RenameProperty(const char* name, const char* newName) override;
  void SetDefaultGraphic(const char* name) override;
  void SetEquationCount(std::int32_t n) override;
  void SaveState(Extended* p) override;

  // Defaults: no equation involves anything, every residual is 0.
  Extended Derivative(std::int32_t eq, Extended* p) override;
  std::int32_t Reserved(std::int32_t eq, Extended* p) override;
  void Declare() override;
  Extended Residual(std::int32_t eq) override;
  void Accept() override;
  void Predict(Extended w1, Extended w2, Extended w3) override;
  void Connect() override;
  void Evaluate() override;
  void Init() override;
  std::int32_t BiasPointDone() override;
  void SetSourceFactor(Extended f) override;

  // The engine element that owns this model.
  TModelObject* Host = nullptr;
};

}  // namespace nodra::partica
