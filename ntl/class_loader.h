#pragma once
// Reading NTL classes into the property database. A text is pre-scanned
// once (only where each class definition begins is recorded); a class is
// read from its text every time it is instantiated: the declaration pass
// makes the entries, the value pass assigns what the class and its bases
// write. Every operation reports through scope.Error and stops at the first
// error; callers check scope.Error.Code after each call.

#include <memory>
#include <string>
#include <string_view>

#include "ntl/property_list.h"

namespace nodra::ntl {

class TCustomElement;

// Reads a file into the compilation's Sources and registers its class
// definitions; `include` statements are followed unless noIncludes. A file
// already read in this compilation is skipped.
void Prescan(TPropertyList& scope, const std::string& fileName, bool noIncludes);

// Looks the class up in the root's Classes, then LibraryClasses. On success
// Source, CurrentFile and the scan position point at the definition;
// otherwise Source is null.
TBookmark* FindClass(TPropertyList& scope, std::string_view name, int kind);
// Searches the root's Classes only.
TBookmark* FindBookmark(TPropertyList& scope, std::string_view name, int kind);

// Declaration pass: the entries of class `name` (its bases' first). A built-in
// class leaves its element in scope.BuiltIn; the caller owns it from then on
// and takes it with TakeBuiltIn, also after an error.
void LoadClass(TPropertyList& scope, const std::string& name, int kind, TStringList& loadStack);
std::unique_ptr<TCustomElement> TakeBuiltIn(TPropertyList& scope);

// Value pass: the values that class `name` and its bases assign, base first.
void ApplyClass(TPropertyList& scope, const std::string& name, int kind);

// One class body, current token `{`: declarations are made, assignments only
// checked. Ends on the matching `}`.
void ParseDeclarations(TPropertyList& scope, TStringList& loadStack);
// One body of assignments from the current position up to and including its
// `}` (or the end of the text).
void ParseAssignments(TPropertyList& scope);

// Applies a text of assignments to an existing scope; formulas compile from
// private copies of their text, so the divider may go away afterwards.
void ApplyText(TPropertyList& scope, TCodeDiv& divider);

// The text of a brace group, the position being just after its `{`: tokens
// joined with the blanks that separated them, comments and line breaks
// turned into blanks. An unclosed group is error 54 and gives "\xFF".
std::string ReadBraceText(TPropertyList& scope);

// First characters of the names the readers accept.
bool IsNameStart(char c);         // # $ % & . @ A-Z _ a-z
bool IsNameStartNoDot(char c);    // # $ % & @ A-Z _ a-z

}  // namespace nodra::ntl
