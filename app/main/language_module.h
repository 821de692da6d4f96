#pragma once
// The English module: a compiled translation of the message table that lives
// beside the program as "<program>.ENG" (or "<program>.EN"). Once loaded it
// is the source of every text of the desktop program; without it the
// built-in Polish table stays in use.

#include <QString>

namespace nodra::app {

// The short name of the English (United Kingdom) language; its first two
// letters are the fallback.
inline constexpr const char* kEnglishAbbreviation = "ENG";

// The message that holds "PL" in the program and "ENG" in the English module.
inline constexpr int kMsgLanguageMarker = 65303;

// The file tried for a language: the program file with everything after its
// last '.' replaced by the abbreviation; a program name without a dot gets
// the abbreviation appended after one. Empty when the abbreviation is.
QString LanguageModuleFile(const QString& programFile, const QString& abbreviation);

// Loads the module for abbreviation (the full name first, then its first two
// letters) and makes it the text source, releasing one loaded before. The
// file that was loaded, or empty when none could be (Polish stays).
QString ReInit(const QString& programFile, const QString& abbreviation = QString::fromLatin1(kEnglishAbbreviation));

// Back to the built-in Polish texts (tests).
void UnloadLanguageModule();
bool LanguageModuleLoaded();

// Text of message id: from the module when one is loaded, otherwise from the
// built-in table in its current language.
QString AppText(int id);

}  // namespace nodra::app
