// The three entry points of the library. Partica lists one name that its
// CreateElement refuses, so every model is reached through the external
// model declarations of the standard NTL library.

#include "modelapi/model_api.h"
#include "partica/model_table.h"

extern "C" {

__attribute__((visibility("default"))) nodra::TModelObject* CreateElement(const char* name) {
  return nodra::partica::CreateModel(name);
}

__attribute__((visibility("default"))) std::int32_t GetModelCount() { return 1; }

__attribute__((visibility("default"))) const char* GetModelName(std::int32_t index) {
  return index == 0 ? "ExternalModel" : "";
}
}
