// A model library that lacks GetModelName: the loader must refuse it.
#include "modelapi/model_api.h"

extern "C" {
__attribute__((visibility("default"))) nodra::TModelObject* CreateElement(const char*) {
  return nullptr;
}
__attribute__((visibility("default"))) std::int32_t GetModelCount() { return 0; }
}
