/*
 * Gives each element its own empty scope and carries the Marked flag down through nested object
 * entries.
 */
#include "ntl/custom_element.h"

#include "ntl/property_list.h"

namespace nodra::ntl {

TCustomElement::TCustomElement() : Properties(std::make_unique<TPropertyList>()) {}

TCustomElement::~TCustomElement() {
  // Values that were handed to another element are not destroyed here; only the entries are
  // dropped.
  if (Properties && SharedProperties) Properties->ClearShallow();
}

void TCustomElement::SetMarked(uint8_t value) {
  Marked = value;
  if (!Properties) return;
  for (TProperty* entry : Properties->Items())
    if (entry->Kind == pkObject)
      if (TCustomElement* element = entry->Element()) element->SetMarked(value);
}

}  // namespace nodra::ntl
