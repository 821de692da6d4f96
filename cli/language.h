#pragma once
// Choice of the interface language of the command line: a Polish system
// speaks Polish unless -eng is given, any other system speaks English, and
// --lang pl|en overrides both.

#include <optional>
#include <string>
#include <string_view>

#include "ntl/messages.h"

namespace nodra::cli {

// The locale name that decides messages: LC_ALL, else LC_MESSAGES, else LANG
// (the first that is set and not empty).
std::string EffectiveLocale(const char* lcAll, const char* lcMessages, const char* lang);

bool IsPolishLocale(std::string_view locale);

// forced: the value of --lang when given.
TLanguage ChooseLanguage(std::string_view locale, bool engGiven,
                         std::optional<TLanguage> forced);

// "pl" / "en" (any case) to a language; nullopt for anything else.
std::optional<TLanguage> ParseLanguageName(std::string_view name);

}  // namespace nodra::cli
