#include "ntl/code_div.h"

namespace nodra::ntl {

TCodeDiv::TCodeDiv() {}
void TCodeDiv::LoadFromFile(const std::string&) {}
void TCodeDiv::LoadFromText(std::string_view text) { text_.assign(text); }
void TCodeDiv::LoadFromLines(const std::vector<std::string>&) {}
void TCodeDiv::SaveToFile(const std::string&) const {}
const std::string& TCodeDiv::NextToken() { return *current_; }
const std::string& TCodeDiv::SkipItem() { return *current_; }
const std::string& TCodeDiv::PeekToken(int) { return lookAheadToken_; }
void TCodeDiv::PushState() {}
void TCodeDiv::PopState() {}
void TCodeDiv::BlankRange(int32_t, int32_t) {}

}  // namespace nodra::ntl
