/*
 * Picks the interface language from the system locale and the arguments, and finds the project
 * named on the command line.
 */
#include "app/startup/start_language.h"

#include "ntl/same_text.h"

namespace nodra::app {

TLanguage ChooseStartLanguage(std::string_view systemLocale, const std::vector<std::string>& args,
                              bool englishAvailable) {
  if (!englishAvailable) return TLanguage::Polish;
  // Only the first two characters are compared, in any case: "pl_PL" and "PL" count as Polish, "p"
  // and "en_GB" do not.
  const bool polish = systemLocale.size() >= 2 && ntl::SameText(systemLocale.substr(0, 2), "pl");
  if (!polish) return TLanguage::English;
  return !args.empty() && ntl::SameText(args[0], "-eng") ? TLanguage::English : TLanguage::Polish;
}

std::string ProjectArgument(const std::vector<std::string>& args) {
  // Two or more arguments give "", so "-eng proj" opens no project.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return "";
  return args[0];
}

}  // namespace nodra::app
