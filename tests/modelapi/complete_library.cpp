// The smallest valid model library: three entry points, no models.
#include "modelapi/model_api.h"

extern "C" {
__attribute__((visibility("default"))) nodra::TModelObject* CreateElement(const char*) {
  return nullptr;
}
__attribute__((visibility("default"))) std::int32_t GetModelCount() { return 0; }
__attribute__((visibility("default"))) const char* GetModelName(std::int32_t) { return ""; }
}
