/*
 * Most engine services pass unchanged to Host once SetHost has stored it, and without a host each
 * returns a fixed answer instead. Attach and the model operations at the end do nothing beyond
 * returning 0, kStructuralZero or nothing, so a derived model overrides only the operations it
 * needs and calls the inherited services to reach the engine.
 */
#include "partica/abstract_element.h"

namespace nodra::partica {

// Without a host (a model used before SetHost) the services answer like an
// engine with no circuit, so nothing dereferences a null host.

void TAbstractElement::SetHost(TModelObject* host) { Host = host; }

// The model passes the address of its own pointer field; with no host that field keeps whatever
// value it already had.
void TAbstractElement::DefineSupplyPin(const char* name, Extended** v, Extended** vIm,
                                       Extended potential) {
  if (Host) Host->DefineSupplyPin(name, v, vIm, potential);
}

void TAbstractElement::DefineStringParameter(const char* name, std::string* s,
                                             const char* defaultText) {
  if (Host) Host->DefineStringParameter(name, s, defaultText);
}

void TAbstractElement::DefinePin(const char* name, Extended** v, Extended** vIm, Extended** i,
                                 Extended** iIm) {
  if (Host) Host->DefinePin(name, v, vIm, i, iIm);
}

void TAbstractElement::DefinePinPair(const char* name1, Extended** v1, Extended** v1Im,
                                     Extended** i, Extended** iIm, const char* name2,
                                     Extended** v2, Extended** v2Im) {
  if (Host) Host->DefinePinPair(name1, v1, v1Im, i, iIm, name2, v2, v2Im);
}

void TAbstractElement::DefineParameter(const char* name, Extended** p, Extended defaultValue) {
  if (Host) Host->DefineParameter(name, p, defaultValue);
}

void TAbstractElement::AddUnknown(Extended* p) {
  if (Host) Host->AddUnknown(p);
}

// False without a host; TCapacitor::Accept then also sees HistoryX return 0 and loads V0.
bool TAbstractElement::StartsFromBiasPoint() { return Host && Host->StartsFromBiasPoint(); }

int TAbstractElement::AnalysisKind() { return Host ? Host->AnalysisKind() : 0; }

std::int32_t TAbstractElement::PointCount() { return Host ? Host->PointCount() : 0; }

// Order 1 without a host, together with PointCount 0, so TCapacitor's trapezoidal test fails and
// it stays on implicit Euler.
std::int32_t TAbstractElement::IntegrationOrder() { return Host ? Host->IntegrationOrder() : 1; }

Extended TAbstractElement::HistoryX(std::int32_t k) { return Host ? Host->HistoryX(k) : 0; }

// Without a host, every depth k answers with the cell's present value, and a null cell answers 0.
Extended TAbstractElement::HistoryValue(Extended* p, std::int32_t k) {
  if (Host) return Host->HistoryValue(p, k);
  return p ? *p : 0;
}

// Same fallback as HistoryValue: the present cell value, or 0 for a null cell.
Extended TAbstractElement::LoadState(Extended* p) {
  if (Host) return Host->LoadState(p);
  return p ? *p : 0;
}

Extended TAbstractElement::CurrentX() { return Host ? Host->CurrentX() : 0; }

// Answers 1 rather than 0 without a host.
Extended TAbstractElement::CurrentFrequency() { return Host ? Host->CurrentFrequency() : 1; }

void TAbstractElement::Attach(engine::TCircuit*) {}

bool TAbstractElement::RemoveParameter(const char* name) {
  return Host && Host->RemoveParameter(name);
}

std::int32_t TAbstractElement::RenameProperty(const char* name, const char* newName) {
  return Host ? Host->RenameProperty(name, newName) : 0;
}

void TAbstractElement::SetDefaultGraphic(const char* name) {
  if (Host) Host->SetDefaultGraphic(name);
}

void TAbstractElement::SetEquationCount(std::int32_t n) {
  if (Host) Host->SetEquationCount(n);
}

void TAbstractElement::SaveState(Extended* p) {
  if (Host) Host->SaveState(p);
}

// kStructuralZero, not the plain 0 that Residual returns, is also what TCapacitor::Derivative
// gives for an equation it does not handle.
Extended TAbstractElement::Derivative(std::int32_t, Extended*) { return kStructuralZero; }
std::int32_t TAbstractElement::Reserved(std::int32_t, Extended*) { return 0; }
void TAbstractElement::Declare() {}
Extended TAbstractElement::Residual(std::int32_t) { return 0; }
void TAbstractElement::Accept() {}
void TAbstractElement::Predict(Extended, Extended, Extended) {}
void TAbstractElement::Connect() {}
void TAbstractElement::Evaluate() {}
void TAbstractElement::Init() {}
std::int32_t TAbstractElement::BiasPointDone() { return 0; }
void TAbstractElement::SetSourceFactor(Extended) {}

}  // namespace nodra::partica
