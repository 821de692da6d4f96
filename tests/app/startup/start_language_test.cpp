/*
 * Tests the choice of start language. A Polish system (pl_PL, with or without a codeset) stays
 * Polish unless its first argument is -eng in any case; other systems give English; without
 * English texts the choice is always Polish.
 */
#include "app/startup/start_language.h"

#include <gtest/gtest.h>

namespace nodra::app {
namespace {

TEST(StartLanguage, ChoiceBySystemAndFirstArgument) {
  struct TCase {
    const char* name;
    const char* locale;
    std::vector<std::string> args;
    bool english;
    TLanguage expected;
  };
  const TCase cases[] = {
      {"Polish system, no arguments", "pl_PL", {}, true, TLanguage::Polish},
      {"Polish system, -eng", "pl_PL", {"-eng"}, true, TLanguage::English},
      {"Polish system, -ENG", "pl_PL.UTF-8", {"-ENG"}, true, TLanguage::English},
      {"Polish system, -eng second", "pl_PL", {"a.ntl", "-eng"}, true, TLanguage::Polish},
      {"Polish system, project only", "pl_PL", {"a.ntl"}, true, TLanguage::Polish},
      {"English system", "en_GB", {}, true, TLanguage::English},
      {"other system, any arguments", "de_DE", {"x.ntl"}, true, TLanguage::English},
      {"C locale", "C", {}, true, TLanguage::English},
      {"without English texts", "en_US", {"-eng"}, false, TLanguage::Polish},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseStartLanguage(c.locale, c.args, c.english), c.expected) << c.name;
}

// The project is the argument only when there is exactly one and it is not an option.
TEST(StartLanguage, ProjectArgument) {
  EXPECT_EQ(ProjectArgument({"p.ntl"}), "p.ntl");
  EXPECT_EQ(ProjectArgument({"-eng"}), "");
  EXPECT_EQ(ProjectArgument({}), "");
  EXPECT_EQ(ProjectArgument({"a.ntl", "b.ntl"}), "");
}

}  // namespace
}  // namespace nodra::app
