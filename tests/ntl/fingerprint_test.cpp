/*
 * Checks Fingerprint, which folds a property list into one 64-bit number. The first test builds a
 * root by hand with one property of each kind and sums the expected term of each with StringHash
 * and FloatHash. The second shows that the sum wraps instead of trapping. The third compiles NTL
 * text through the loader test support. It expects equal fingerprints for the same netlist written
 * differently, and different ones when a value, name, fixed voltage or connection changes.
 */
#include "ntl/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "loader_test_support.h"
#include "ntl/custom_element.h"
#include "ntl/expression.h"
#include "ntl/scaled.h"

namespace nodra::ntl {
namespace {

using testing::TCompiled;
using testing::TScratchDir;

TEST(Fingerprint, SumsTheTermsOfEveryKind) {
  TPropertyList root;
  root.AddNode("a");
  root.AddFloat("f", 1);
  root.AddFixedNode("g", 0.25L);
  root.AddInt("n", -7);
  root.AddString("s", "\"x\"");
  root.Add(TProperty::NewAlias("na", pkNodeRef, &root, 0));
  root.Add(TProperty::NewAlias("fa", pkFloatRef, &root, 1));
  root.Add(TProperty::NewFormula("e", TExpression::CreateFromText("2*f", nullptr, nullptr, &root)));
  auto element = std::make_unique<TCustomElement>();
  element->Properties->AddNode("inner");
  root.Add(TProperty::NewElement("X", std::move(element)));
  int32_t text = root.AddString("d", "");
  root.At(text)->Text = "only in Text";

  // Hand-computed: 'a' = 97 at position 1 weighs 17889293 + 12000.
  EXPECT_EQ(StringHash("a"), 97LL * 17901293 % 1000000000);
  // 1 = 0.5 * 2^1; 0.25 = 0.5 * 2^-1.
  EXPECT_EQ(FloatHash(1), 1500000000);
  EXPECT_EQ(FloatHash(0.25L), -500000000);
  // The element X adds the hash of its inner node plus one. The string d, whose value is empty and
  // whose only text is in Text, adds 0.
  int64_t expected = StringHash("a") + FloatHash(1) + FloatHash(0.25L) - 7 + StringHash("\"x\"") +
                     StringHash("a") + StringHash("2*f") + (StringHash("inner") + 1) + 0;
  EXPECT_EQ(Fingerprint(root), expected);
}

TEST(Fingerprint, WrapsIn64Bits) {
  TPropertyList root;
  root.AddInt("a", std::numeric_limits<int64_t>::max());
  root.AddInt("b", 2);
  // The sum is max + 2, which wraps to min + 1 in two's complement arithmetic.
  EXPECT_EQ(Fingerprint(root), std::numeric_limits<int64_t>::min() + 1);
}

TEST(Fingerprint, FollowsTheNetlistNotItsSpelling) {
  const std::string base = "model Main = { node a, Gnd = 0; float R = 1k; obj X = { node p = .a; }; };";
  struct TCase {
    const char* name;
    std::string text;
    bool same;
  } cases[] = {
      {"a comment added", "/* divider */ model Main = { node a, Gnd = 0; // ground\r\n float R = 1k;"
                          " obj X = { node p = .a; }; };", true},
      {"blanks and letter case of keywords", "MODEL Main={NODE a,Gnd=0;FLOAT R=1k;OBJ X={NODE p=.a;};};", true},
      {"the same value written otherwise", "model Main = { node a, Gnd = 0; float R = 1000; obj X = { node p = .a; }; };",
       true},
      {"a float value", "model Main = { node a, Gnd = 0; float R = 1.1k; obj X = { node p = .a; }; };", false},
      {"a node name", "model Main = { node b, Gnd = 0; float R = 1k; obj X = { node p = .b; }; };", false},
      {"a fixed voltage", "model Main = { node a, Gnd = 1; float R = 1k; obj X = { node p = .a; }; };", false},
      {"a connection", "model Main = { node a, Gnd = 0; float R = 1k; obj X = { node p = .Gnd; }; };", false},
  };
  TScratchDir dir;
  TCompiled reference;
  reference.Compile(dir.Write("base.ntl", base));
  ASSERT_EQ(reference.error.Code, 0);
  // Every case is compared against this one reference compile of base.
  int64_t expected = Fingerprint(reference.root);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCompiled p;
    // Each case overwrites the same p.ntl in the scratch folder before compiling it.
    p.Compile(dir.Write("p.ntl", c.text));
    ASSERT_EQ(p.error.Code, 0) << p.error.Token << " at " << p.error.Start;
    // Cases marked same expect equality: 1k and 1000 must give one value, while 1.1k must not.
    EXPECT_EQ(Fingerprint(p.root) == expected, c.same);
  }
}

}  // namespace
}  // namespace nodra::ntl
