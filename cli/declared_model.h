#pragma once
// An element around a model object of a model library that takes the
// model's declarations (pins, parameters, texts) as its properties, as the
// engine's element does when the circuit is compiled. It only declares: the
// services of an analysis answer with zeros.

#include <deque>
#include <memory>
#include <string>

#include "modelapi/model_api.h"
#include "ntl/custom_element.h"

namespace nodra::cli {

class TDeclaredModel : public ntl::TCustomElement {
 public:
  // Takes the model object, binds it and lets it declare itself.
  explicit TDeclaredModel(TModelObject* model);
  ~TDeclaredModel() override;

 private:
  class THost;
  std::unique_ptr<THost> host_;
  std::unique_ptr<TModelObject> model_;
};

}  // namespace nodra::cli
