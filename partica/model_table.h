#pragma once
// The name table of CreateElement: model names in search order, each with
// the factory of its class.

#include <span>

#include "modelapi/model_api.h"

namespace nodra::partica {

using TModelFactory = TModelObject* (*)();

struct TModelEntry {
  const char* name;
  TModelFactory create;
};

// New object of the first entry whose name equals `name` with ASCII A-Z
// folded to a-z; nullptr for an empty, null or unknown name.
TModelObject* CreateModel(const char* name);

// Every entry in search order (the help's model page lists them).
std::span<const TModelEntry> ModelTable();

// Names compared the way CreateElement compares them.
bool SameModelName(const char* a, const char* b);

}  // namespace nodra::partica
