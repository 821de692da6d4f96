#pragma once
// Creating one object of a class inside a list of the desktop (its drawing
// or its model Main): shared by pasting, placing and changing classes.

#include <memory>
#include <string>

#include "ntl/custom_element.h"
#include "ntl/property_list.h"

namespace nodra::project {

// A new object of className under scope, loaded and applied; nullptr with
// scope.Error set when the class cannot be instantiated.
std::unique_ptr<ntl::TCustomElement> Instantiate(const std::string& className, ntl::TPropertyList& scope,
                                                 const std::string& name);

}  // namespace nodra::project
