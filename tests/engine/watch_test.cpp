/*
 * Checks that a watch's value at a data point is the sum of its terms: a variable term reads one
 * stored value, a current term reads a real and an optional imaginary value scaled by its sign,
 * and a constant term adds a fixed value. An index outside the point makes the whole value empty.
 * The last test shows that copying a watch copies its terms rather than sharing them.
 */
#include "engine/watch.h"

#include <gtest/gtest.h>

namespace nodra::engine {
namespace {

TEST(Watch, ValueIsTheSumOfItsTerms) {
  const std::vector<Extended> values = {1.5L, -2, 4, 0.25L};
  struct Case {
    const char* name;
    TWatch watch;
    std::optional<TComplexValue> expected;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto build, std::optional<TComplexValue> expected) {
    TWatch w(name);
    build(w);
    cases.push_back({name, std::move(w), expected});
  };
  add("variable", [](TWatch& w) { w.AddTerm<TVariableWatch>(2); }, TComplexValue{4, 0});
  // An imaginary index of −1 gives no imaginary part, so the value is {values[0], 0} = {1.5, 0}.
  add("real current", [](TWatch& w) { w.AddTerm<TCurrentWatch>(0, -1, 1); }, TComplexValue{1.5L, 0});
  // The real part is values[2] = 4 and the imaginary part is values[3] = 0.25; the sign −1 gives
  // {−4, −0.25}.
  add("complex current entering with -1", [](TWatch& w) { w.AddTerm<TCurrentWatch>(2, 3, -1); },
      TComplexValue{-4, -0.25L});
  add("constant (a supply voltage)", [](TWatch& w) { w.AddTerm<TConstantWatch>(5); }, TComplexValue{5, 0});
  add("pin currents summed",
      [](TWatch& w) {
        w.AddTerm<TCurrentWatch>(0, 1, 1);
        w.AddTerm<TCurrentWatch>(2, 3, -1);
        w.AddTerm<TConstantWatch>(0.5L);
      },
      TComplexValue{1.5L - 4 + 0.5L, -2 - 0.25L});
  add("no terms", [](TWatch&) {}, TComplexValue{0, 0});
  // The point holds four values, so index 4 is past its end and the whole watch has no value.
  add("index beyond the point", [](TWatch& w) { w.AddTerm<TVariableWatch>(4); }, std::nullopt);
  add("imaginary index beyond the point", [](TWatch& w) { w.AddTerm<TCurrentWatch>(0, 9, 1); }, std::nullopt);
  // A negative real index leaves the watch empty, whereas −1 as an imaginary index is accepted.
  add("negative index", [](TWatch& w) { w.AddTerm<TCurrentWatch>(-3, -1, 1); }, std::nullopt);

  TDataPoint point{0, values};
  for (const auto& c : cases) EXPECT_EQ(c.watch.ValueAt(point), c.expected) << c.name;
}

TEST(Watch, CopiesOwnTheirTerms) {
  TWatch a("out:V");
  a.AddTerm<TCurrentWatch>(1, 2, -1);
  TWatch b = a;
  // Changing the sign in the copy leaves the original at −1, so the copy holds its own term
  // object.
  static_cast<TCurrentWatch&>(*b.Terms[0]).Sign = 1;
  EXPECT_EQ(static_cast<TCurrentWatch&>(*a.Terms[0]).Sign, -1);
  EXPECT_EQ(b.Name, "out:V");
}

}  // namespace
}  // namespace nodra::engine
