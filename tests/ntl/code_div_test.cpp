/*
 * Checks how TCodeDiv cuts loaded text into tokens and how its scan can be steered. Text enters
 * through LoadFromText, LoadFromLines or LoadFromFile. NextToken then returns one token per call
 * and an empty string at the end, and it updates TokenStart, TokenEnd and Position as byte offsets
 * into the text. PeekToken, PushState and PopState and SkipItem move through the same scan, and
 * BlankRange and SaveToFile act on the loaded bytes.
 */
#include "ntl/code_div.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nodra::ntl {
namespace {

// Drains the scanner into a list. The loop stops at the first empty token, and the guard caps it
// at 1000 tokens so a scanner that never returns empty cannot hang the test. Every case here stays
// well under that cap.
std::vector<std::string> AllTokens(std::string_view text, bool signsAreOperators = false) {
  TCodeDiv div;
  div.LoadFromText(text);
  div.SignsAreOperators = signsAreOperators;
  std::vector<std::string> tokens;
  for (int guard = 0; guard < 1000; ++guard) {
    // The token is a reference into the scanner's reused buffer, so push_back must copy it before
    // the next call overwrites it.
    const std::string& token = div.NextToken();
    if (token.empty()) break;
    tokens.push_back(token);
  }
  return tokens;
}

struct TokenCase {
  const char* name;
  const char* text;
  bool signsAreOperators;
  std::vector<std::string> tokens;
};

TEST(CodeDiv, CutsTextIntoTokens) {
  // The cases fix rules that are easy to break. A sign joins the following number unless
  // SignsAreOperators is set or it follows an identifier. "2meg" splits into "2me" and "g". An
  // unterminated comment comes back as its opener token.
  const TokenCase cases[] = {
      {"empty text", "", false, {}},
      {"white space only", " \t\r\n ", false, {}},
      {"comments only", "/* a */ // b\r\n", false, {}},
      {"numbers with exponent and scale", "1e-3 1E+6 4.7u 10k 2.2E+6", false, {"1e-3", "1E+6", "4.7u", "10k", "2.2E+6"}},
      {"number stops at a unit", "10kOhm", false, {"10k", "Ohm"}},
      {"meg is milli then g", "2meg", false, {"2me", "g"}},
      {"a is no number letter", "10a", false, {"10", "a"}},
      {"sign starts a number", "-5 +3", false, {"-5", "+3"}},
      {"sign is an operator when asked", "-5", true, {"-", "5"}},
      {"separated sign", "- 5", false, {"-", "5"}},
      {"identifier then signed number", "a-5", false, {"a", "-5"}},
      {"identifier minus number", "a-5", true, {"a", "-", "5"}},
      {"sign only inside exponent", "1e-3-2", false, {"1e-3", "-2"}},
      {"leading point is an identifier", ".5", false, {".5"}},
      {"paths and probes", "R1:V X1.R1.R #net $a% &b @c", false, {"R1:V", "X1.R1.R", "#net", "$a%", "&b", "@c"}},
      {"punctuation one by one", "a=(b,c);{\"x\"}*/^!", false,
       {"a", "=", "(", "b", ",", "c", ")", ";", "{", "\"", "x", "\"", "}", "*", "/", "^", "!"}},
      {"block comment between tokens", "a/* x */b", false, {"a", "b"}},
      {"block comment does not close on its opener", "/*/ x */ y", false, {"y"}},
      {"unterminated block comment", "a /* b", false, {"a", "/*"}},
      {"line comment ends at CR", "a // b\r\nc", false, {"a", "c"}},
      {"line comment ends at LF too", "a // b\nc\nd", false, {"a", "c", "d"}},
      {"line comment on the last line", "a // b", false, {"a", "//"}},
      {"high bytes are single tokens", "a\xE9z", false, {"a", "\xE9", "z"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllTokens(c.text, c.signsAreOperators), c.tokens) << c.name;
  }
}

TEST(CodeDiv, TokenRangesAreByteOffsets) {
  TCodeDiv div;
  div.LoadFromText("ab\r\n  10k /* c */ x");
  struct Expected {
    const char* token;
    int32_t start, end;
  };
  // TokenEnd is exclusive. "ab" covers bytes 0 and 1, CR LF and two blanks take bytes 2 to 5, so
  // "10k" covers 6 to 8 and ends at 9. The comment and blanks then put "x" at 18.
  const Expected expected[] = {{"ab", 0, 2}, {"10k", 6, 9}, {"x", 18, 19}};
  for (const auto& e : expected) {
    EXPECT_EQ(div.NextToken(), e.token);
    EXPECT_EQ(div.TokenStart(), e.start) << e.token;
    EXPECT_EQ(div.TokenEnd, e.end) << e.token;
    EXPECT_EQ(div.Position, e.end) << e.token;
  }
  // The end of the text keeps the range of the last real token.
  for (int i = 0; i < 3; ++i) {
    // Repeated calls past the end keep returning empty and do not move TokenEnd.
    EXPECT_EQ(div.NextToken(), "");
    EXPECT_EQ(div.TokenEnd, 19);
  }
}

TEST(CodeDiv, UnterminatedCommentIsReportedAtItsOpener) {
  struct Case {
    const char* name;
    const char* text;
    const char* token;
    int32_t start;
  };
  // In "a\r\nb // c" the "//" starts at byte 5. The scan jumps to Length() once the unterminated
  // comment is reported.
  const Case cases[] = {{"block", "a /* b c", "/*", 2}, {"line", "a\r\nb // c", "//", 5}};
  for (const auto& c : cases) {
    TCodeDiv div;
    div.LoadFromText(c.text);
    div.NextToken();
    div.NextToken();
    // The line case has an extra token "b" before the opener, so it needs a third call.
    if (std::string(c.name) == "line") div.NextToken();
    EXPECT_EQ(div.Token(), c.token) << c.name;
    EXPECT_EQ(div.TokenStart(), c.start) << c.name;
    EXPECT_EQ(div.Position, div.Length()) << c.name;
    EXPECT_EQ(div.NextToken(), "") << c.name;
  }
}

TEST(CodeDiv, SkipItemSkipsStringsAndGroups) {
  struct Case {
    const char* name;
    const char* text;
    const char* next;
    bool unclosed;
  };
  const Case cases[] = {
      {"nested braces", "{ a { b } c } d", "d", false},
      {"parentheses not counted in braces", "{ a ( } b", "b", false},
      {"braces not counted in parentheses", "( a { ) b", "b", false},
      {"nested parentheses", "(a(b)c) d", "d", false},
      {"unclosed brace group", "{ a", "", true},
      {"plain token", "a b", "b", false},
      {"closed string", "\"x { y\" z", "z", false},
      {"string closed at the end of the text", "\"abc\"", "", false},
      {"string closed before a line end", "\"abc\"\r\nz", "z", false},
      {"string cut by a line end", "\"abc\r\nz", "z", true},
      {"string cut by the end of the text", "\"abc", "", true},
      {"string cut by LF", "\"abc\nz", "z", true},
      {"quotes inside braces are tokens", "{ \"}\" } z", "\"", false},
      {"comment inside braces", "{ /* } */ } z", "z", false},
  };
  for (const auto& c : cases) {
    TCodeDiv div;
    div.LoadFromText(c.text);
    div.NextToken();
    // Unclosed is preset to the opposite of the expected value, so the check proves SkipItem
    // writes it both ways.
    div.Unclosed = !c.unclosed;
    EXPECT_EQ(div.SkipItem(), c.next) << c.name;
    EXPECT_EQ(div.Unclosed, c.unclosed) << c.name;
  }
}

TEST(CodeDiv, PeekTokenLeavesTheScanAlone) {
  TCodeDiv div;
  div.LoadFromText("a b c");
  EXPECT_EQ(div.NextToken(), "a");
  const std::string& peeked = div.PeekToken(0);
  EXPECT_EQ(peeked, "b");
  EXPECT_EQ(div.Token(), "a");  // the current token survives a peek
  EXPECT_EQ(div.TokenEnd, 1);
  EXPECT_EQ(div.Position, 1);
  EXPECT_EQ(div.PeekToken(1), "c");
  // PeekToken(n) looks n tokens past the current one, and a peek past the end gives an empty
  // string.
  EXPECT_EQ(div.PeekToken(5), "");
  EXPECT_EQ(div.NextToken(), "b");
  EXPECT_EQ(div.NextToken(), "c");
}

TEST(CodeDiv, SavedStatesNest) {
  TCodeDiv div;
  div.LoadFromText("a b c d");
  div.NextToken();
  div.PushState();
  div.NextToken();
  div.PushState();
  div.NextToken();
  div.NextToken();
  // This returns to the state saved after "b" (Position 3). The next PopState goes back to after
  // "a", which is why "b" is read again.
  div.PopState();
  EXPECT_EQ(div.Position, 3);
  EXPECT_EQ(div.TokenEnd, 3);
  div.PopState();
  EXPECT_EQ(div.NextToken(), "b");
  div.PopState();  // unmatched: ignored
  EXPECT_EQ(div.Position, 3);
}

TEST(CodeDiv, BlankRange) {
  TCodeDiv div;
  div.LoadFromText(std::string("ab\0cdef", 7));
  // The range is inclusive: bytes 1 and 3 become blanks, while the NUL at byte 2 is left as it
  // was.
  div.BlankRange(1, 3);
  EXPECT_EQ(div.Text(), std::string("a \0 def", 7));
  div.BlankRange(5, 4);
  div.BlankRange(-3, -1);
  // A reversed range and a wholly negative range change nothing. An end past the text is clipped,
  // so only byte 6 is blanked.
  div.BlankRange(6, 100);
  EXPECT_EQ(div.Text(), std::string("a \0 de ", 7));
}

TEST(CodeDiv, LongTokensAreKeptWhole) {
  const std::string identifier = "x" + std::string(999, 'a');
  const std::string number = std::string(999, '7') + "k";
  EXPECT_EQ(AllTokens(identifier + " " + number + " z"), (std::vector<std::string>{identifier, number, "z"}));

  TCodeDiv div;
  div.LoadFromText("a " + identifier);
  div.NextToken();
  EXPECT_EQ(div.PeekToken(0), identifier);
  EXPECT_EQ(div.Token(), "a");
  EXPECT_EQ(div.NextToken(), identifier);
  EXPECT_EQ(div.TokenStart(), 2);
}

TEST(CodeDiv, TokensReuseTheirBuffer) {
  TCodeDiv div;
  div.LoadFromText("alpha 12.5k (" + std::string(255, 'b') + " x");
  // Every later token, including one of 255 bytes, lives at the same address as the first. Callers
  // holding a reference therefore see it change on the next call.
  const char* buffer = div.NextToken().data();
  while (!div.NextToken().empty()) EXPECT_EQ(div.Token().data(), buffer) << div.Token();
}

TEST(CodeDiv, CopiesScanIndependently) {
  TCodeDiv a;
  a.LoadFromText("x y z");
  a.NextToken();
  TCodeDiv b = a;
  EXPECT_EQ(b.Token(), "x");
  EXPECT_EQ(a.NextToken(), "y");
  EXPECT_EQ(b.Token(), "x");
  EXPECT_EQ(b.PeekToken(1), "z");
  EXPECT_EQ(b.NextToken(), "y");
}

TEST(CodeDiv, ManyCommentsDoNotExhaustTheStack) {
  std::string text;
  // 200000 adjacent empty comments, so skipping comments must not take stack space per comment.
  for (int i = 0; i < 200000; ++i) text += "/**/";
  text += "x";
  EXPECT_EQ(AllTokens(text), std::vector<std::string>{"x"});
}

TEST(CodeDiv, LoadsLinesWithoutSeparators) {
  TCodeDiv div;
  div.LoadFromLines({"a ", "b;", "c"});
  EXPECT_EQ(div.Text(), "a b;c");
  EXPECT_EQ(div.Length(), 5);
  EXPECT_EQ(div.Text().c_str()[5], '\0');
}

TEST(CodeDiv, FilesRoundTripByteForByte) {
  const auto dir = std::filesystem::temp_directory_path() / ("nodra_code_div_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "p.ntl").string();
  const std::string bytes = std::string("model main {\r\n  R1 \xB5 1k\0\r\n}", 28);

  TCodeDiv out;
  out.LoadFromText(bytes);
  out.SaveToFile(path);
  out.SaveToFile(path);  // overwriting works too
  TCodeDiv in;
  in.LoadFromFile(path);
  EXPECT_EQ(in.Text(), bytes);
  // SaveToFile must leave only the target file in the directory, even when it overwrites.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary left behind";

  TCodeDiv missing;
  try {
    missing.LoadFromFile((dir / "missing.ntl").string());
    ADD_FAILURE() << "missing file loaded";
  } catch (const std::runtime_error& e) {
    // The load error names the file that failed.
    EXPECT_NE(std::string(e.what()).find("missing.ntl"), std::string::npos);
  }
  EXPECT_THROW(missing.LoadFromFile(dir.string()), std::runtime_error);
  EXPECT_THROW(out.SaveToFile((dir / "no" / "such" / "dir.ntl").string()), std::runtime_error);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nodra::ntl
