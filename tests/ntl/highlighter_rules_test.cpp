/*
 * Tests HighlightLine, which splits one line of NTL text into tokens of a THighlightKind and
 * carries a block-comment state from the line before to the line after. The main table gives each
 * line, its starting state, the expected tokens as text and kind, and the state after the line.
 * The loop checks that the tokens cover the line without gaps and end in an empty EndOfLine token.
 * Smaller tests cover KeywordHash, IsHighlightKeyword, the parenthesis Nesting count and the
 * mapping from kinds to attributes and their names.
 */
#include "ntl/highlighter_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodra::ntl {
namespace {

using K = THighlightKind;
using S = THighlightState;

// A token written as its text and kind, so a table row reads like the line.
struct TExpected {
  std::string text;
  K kind;
};

// One table row: state is the state the line starts in, and endState is the one HighlightLine must
// return for the next line.
struct TCase {
  const char* name;
  std::string line;
  S state;
  std::vector<TExpected> tokens;  // without the closing end-of-line token
  S endState;
};

TEST(HighlighterRules, TokensOfLines) {
  // The rows fix the lexical rules. Keywords match in any letter case, and # $ & @ ~ _ and digits
  // belong to words. A number takes an exponent sign, a letter prefix and a minus between digits.
  // Strings and blanks are both painted Space, and a NUL byte ends the line early.
  const TCase cases[] = {
      {"keyword any case, circuit is a name", "MODEL Main = {", S::Normal,
       {{"MODEL", K::Keyword}, {" ", K::Space}, {"Main", K::Identifier}, {" ", K::Space}, {"=", K::Symbol},
        {" ", K::Space}, {"{", K::Symbol}},
       S::Normal},
      {"other NTL words are identifiers", "circuit descr sub part subcircuit", S::Normal,
       {{"circuit", K::Identifier}, {" ", K::Space}, {"descr", K::Identifier}, {" ", K::Space},
        {"sub", K::Identifier}, {" ", K::Space}, {"part", K::Identifier}, {" ", K::Space},
        {"subcircuit", K::Identifier}},
       S::Normal},
      {"every keyword", "obj node int model str float graphic include External", S::Normal,
       {{"obj", K::Keyword}, {" ", K::Space}, {"node", K::Keyword}, {" ", K::Space}, {"int", K::Keyword},
        {" ", K::Space}, {"model", K::Keyword}, {" ", K::Space}, {"str", K::Keyword}, {" ", K::Space},
        {"float", K::Keyword}, {" ", K::Space}, {"graphic", K::Keyword}, {" ", K::Space},
        {"include", K::Keyword}, {" ", K::Space}, {"External", K::Keyword}},
       S::Normal},
      {"same hash as a keyword is not a keyword", "jbo nodes", S::Normal,
       {{"jbo", K::Identifier}, {" ", K::Space}, {"nodes", K::Identifier}}, S::Normal},
      {"word characters", "#a$b&c@d~e_1 x", S::Normal,
       {{"#a$b&c@d~e_1", K::Identifier}, {" ", K::Space}, {"x", K::Identifier}}, S::Normal},
      {"colon and dot split names", "R1:V.x%", S::Normal,
       {{"R1", K::Identifier}, {":", K::Symbol}, {"V", K::Identifier}, {".", K::Unknown}, {"x", K::Identifier},
        {"%", K::Unknown}},
       S::Normal},
      {"number with exponent sign and prefix", "1e-3k", S::Normal, {{"1e-3k", K::Number}}, S::Normal},
      {"difference is one number", "5-3", S::Normal, {{"5-3", K::Number}}, S::Normal},
      {"range stops the number", "1..5", S::Normal,
       {{"1", K::Number}, {".", K::Unknown}, {".", K::Unknown}, {"5", K::Number}}, S::Normal},
      {"number stops at other letters", "4.7kOhm", S::Normal, {{"4.7k", K::Number}, {"Ohm", K::Identifier}},
       S::Normal},
      {"string is painted as space", "x \"text\" y", S::Normal,
       {{"x", K::Identifier}, {" ", K::Space}, {"\"text\"", K::Space}, {" ", K::Space}, {"y", K::Identifier}},
       S::Normal},
      {"unterminated string stops before the line end", "\"abc\r\n", S::Normal,
       {{"\"abc", K::Space}, {"\r\n", K::Space}}, S::Normal},
      {"line comment stops before LF", "a // c\n", S::Normal,
       {{"a", K::Identifier}, {" ", K::Space}, {"// c", K::Comment}, {"\n", K::Space}}, S::Normal},
      {"closed block comment", "a/* b */c", S::Normal,
       {{"a", K::Identifier}, {"/* b */", K::Comment}, {"c", K::Identifier}}, S::Normal},
      {"open block comment carries on", "x /* a", S::Normal,
       {{"x", K::Identifier}, {" ", K::Space}, {"/* a", K::Comment}}, S::BlockComment},
      {"open block comment before CR LF", "/*\r\n", S::Normal, {{"/*", K::Comment}, {"\r\n", K::Space}},
       S::BlockComment},
      {"comment state ends at */", "still */ obj", S::BlockComment,
       {{"still */", K::Comment}, {" ", K::Space}, {"obj", K::Keyword}}, S::Normal},
      {"comment state fills the line", "obj (", S::BlockComment, {{"obj (", K::Comment}}, S::BlockComment},
      {"empty line keeps the comment state", "", S::BlockComment, {}, S::BlockComment},
      {"slash symbols", "a/=b/c", S::Normal,
       {{"a", K::Identifier}, {"/=", K::Symbol}, {"b", K::Identifier}, {"/", K::Symbol}, {"c", K::Identifier}},
       S::Normal},
      {"single symbols", "*+,-:;=^{}()", S::Normal,
       {{"*", K::Symbol}, {"+", K::Symbol}, {",", K::Symbol}, {"-", K::Symbol}, {":", K::Symbol},
        {";", K::Symbol}, {"=", K::Symbol}, {"^", K::Symbol}, {"{", K::Symbol}, {"}", K::Symbol},
        {"(", K::Symbol}, {")", K::Symbol}},
       S::Normal},
      {"blanks and control characters run together", "\t \x01\x0b;", S::Normal,
       {{"\t \x01\x0b", K::Space}, {";", K::Symbol}}, S::Normal},
      {"lone CR and LF", "\r\n\n\r", S::Normal, {{"\r\n", K::Space}, {"\n", K::Space}, {"\r", K::Space}},
       S::Normal},
      {"bytes of a non-ASCII letter are unclassified", "w\xc4\x99z", S::Normal,
       {{"w", K::Identifier}, {"\xc4", K::Unknown}, {"\x99", K::Unknown}, {"z", K::Identifier}}, S::Normal},
      {"NUL ends the line", std::string("a\0b", 3), S::Normal, {{"a", K::Identifier}}, S::Normal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THighlightedLine got = HighlightLine(c.line, c.state);
    // The one extra token is the closing EndOfLine; the ASSERT stops the row before the loop
    // indexes past the result.
    ASSERT_EQ(got.Tokens.size(), c.tokens.size() + 1);
    int pos = 0;
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      const auto& t = got.Tokens[i];
      // Each token must start where the one before ended, so a gap or an overlap fails at that
      // token.
      EXPECT_EQ(t.Start, pos) << "token " << i;
      EXPECT_EQ(c.line.substr(t.Start, t.Length), c.tokens[i].text) << "token " << i;
      EXPECT_EQ(t.Kind, c.tokens[i].kind) << "token " << i;
      // pos tracks the end of the checked tokens for the EndOfLine checks after the loop.
      pos = t.Start + t.Length;
    }
    EXPECT_EQ(got.Tokens.back().Kind, K::EndOfLine);
    // The EndOfLine sits where the last token ended, not at the text's length: for "a\0b" that is
    // 1, not 3.
    EXPECT_EQ(got.Tokens.back().Start, pos);
    EXPECT_EQ(got.Tokens.back().Length, 0);
    EXPECT_EQ(got.EndState, c.endState);
  }
}

// The tested values show that KeywordHash ignores letter case, digits and underscores: "o1b_j"
// hashes like "obj".
TEST(HighlighterRules, KeywordHashAndNesting) {
  EXPECT_EQ(KeywordHash("a"), 2);
  EXPECT_EQ(KeywordHash("Z"), 27);
  EXPECT_EQ(KeywordHash("obj"), 30);
  EXPECT_EQ(KeywordHash("o1b_j"), 30);
  EXPECT_EQ(KeywordHash("external"), 107);
  // A long word stops counting past the keyword range instead of overflowing.
  EXPECT_GT(KeywordHash(std::string(100000, 'z')), 135);
  EXPECT_FALSE(IsHighlightKeyword(std::string(100000, 'z')));

  // Nesting is opening minus closing parentheses on the line, 2 - 1 = 1 for "f((a)"; parentheses
  // inside a string or a comment are not counted.
  EXPECT_EQ(HighlightLine("f((a)", S::Normal).Nesting, 1);
  EXPECT_EQ(HighlightLine("))", S::Normal).Nesting, -2);
  EXPECT_EQ(HighlightLine("\"(\" // (", S::Normal).Nesting, 0);
}

TEST(HighlighterRules, Attributes) {
  // Unknown tokens share the Identifier attribute, so stray bytes are painted like names.
  EXPECT_EQ(AttributeOf(K::Unknown), THighlightAttribute::Identifier);
  EXPECT_EQ(AttributeOf(K::Keyword), THighlightAttribute::ReservedWord);
  EXPECT_EQ(AttributeOf(K::Space), THighlightAttribute::Space);
  EXPECT_STREQ(AttributeName(THighlightAttribute::ReservedWord), "Reserved word");
  EXPECT_STREQ(AttributeName(THighlightAttribute::Space), "Space");
}

}  // namespace
}  // namespace nodra::ntl
