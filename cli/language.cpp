/*
 * Chooses the message language from the locale and the command-line flags and parses --lang
 * values; --lang wins, then -eng, then a locale beginning with "pl" in any case.
 */
#include "cli/language.h"

#include "ntl/text_utils.h"

namespace nodra::cli {

std::string EffectiveLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* v : {lcAll, lcMessages, lang})
    if (v && *v) return v;
  return "";
}

bool IsPolishLocale(std::string_view locale) {
  return locale.size() >= 2 && ntl::SameText(locale.substr(0, 2), "pl");
}

TLanguage ChooseLanguage(std::string_view locale, bool engGiven,
                         std::optional<TLanguage> forced) {
  if (forced) return *forced;
  if (IsPolishLocale(locale) && !engGiven) return TLanguage::Polish;
  return TLanguage::English;
}

std::optional<TLanguage> ParseLanguageName(std::string_view name) {
  if (ntl::SameText(name, "pl")) return TLanguage::Polish;
  if (ntl::SameText(name, "en")) return TLanguage::English;
  return std::nullopt;
}

}  // namespace nodra::cli
