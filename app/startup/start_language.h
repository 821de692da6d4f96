#pragma once
// The interface language chosen at start-up: a Polish system speaks Polish
// unless the first argument is "-eng" (any case); any other system speaks
// English whenever the English texts are there.

#include <string>
#include <string_view>
#include <vector>

#include "ntl/messages.h"

namespace nodra::app {

// systemLocale: a name such as "pl_PL" or "en_GB.UTF-8".
TLanguage ChooseStartLanguage(std::string_view systemLocale, const std::vector<std::string>& args,
                              bool englishAvailable);

// The project named on the command line: the single argument that does not
// begin with '-', or "".
std::string ProjectArgument(const std::vector<std::string>& args);

}  // namespace nodra::app
