/*
 * Maps the nine built-in graphic class names to constructors through a fixed table searched
 * without regard to case, and plugs that table into the compile hooks. Only kind 2 is served here:
 * for it the hooks create built-ins and plain TGraphElement containers. Any other kind gets
 * nullptr from CreateBuiltIn, false from IsBuiltIn and the default container.
 */
#include "schematic/graphic_factory.h"

#include <functional>
#include <utility>

#include "ntl/same_text.h"
#include "schematic/gr_arc.h"
#include "schematic/gr_line.h"
#include "schematic/gr_object.h"
#include "schematic/gr_pin.h"
#include "schematic/gr_text.h"

namespace nodra::schematic {

namespace {

// Each instantiation is a plain function, so its address can sit in the constexpr table below.
template <typename T>
std::unique_ptr<ntl::TCustomElement> Make() {
  return std::make_unique<T>();
}

using TMaker = std::unique_ptr<ntl::TCustomElement> (*)();

struct TBuiltIn {
  const char* Name;
  TMaker Maker;
};

constexpr TBuiltIn kBuiltIns[] = {
    {"Line", &Make<TGrLine>},   {"Symbol", &Make<TGrObject>},     {"Wire", &Make<TGrWire>},
    {"Pin", &Make<TGrPin>},     {"Dot", &Make<TGrDot>},           {"EmptyDot", &Make<TGrEmptyDot>},
    {"Text", &Make<TGrText>},   {"FramedText", &Make<TGrFramedText>}, {"Arc", &Make<TGrArc>},
};

// A linear search in which the first matching entry wins.
const TBuiltIn* FindBuiltIn(const std::string& name) {
  for (const TBuiltIn& b : kBuiltIns)
    if (ntl::SameText(name, b.Name)) return &b;
  return nullptr;
}

}  // namespace

std::unique_ptr<ntl::TCustomElement> CreateGraphicBuiltIn(const std::string& name) {
  const TBuiltIn* b = FindBuiltIn(name);
  return b ? b->Maker() : nullptr;
}

std::unique_ptr<ntl::TCustomElement> CreateGraphicContainer() { return std::make_unique<TGraphElement>(); }

// A kind other than 2 returns nullptr here rather than reaching the default hooks' built-ins.
std::unique_ptr<ntl::TCustomElement> TSchematicCompileHooks::CreateBuiltIn(const std::string& name, int kind) {
  return kind == 2 ? CreateGraphicBuiltIn(name) : nullptr;
}

bool TSchematicCompileHooks::IsBuiltIn(const std::string& name, int kind) {
  return kind == 2 && FindBuiltIn(name) != nullptr;
}

std::unique_ptr<ntl::TCustomElement> TSchematicCompileHooks::CreateContainer(int kind) {
  return kind == 2 ? CreateGraphicContainer() : ntl::TDefaultCompileHooks::CreateContainer(kind);
}

}  // namespace nodra::schematic
