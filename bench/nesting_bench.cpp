// Texts that nest or chain deeply: a value inside many parentheses written
// back as the drawing's netlist is generated, and a chain of parameters each
// assigned the previous one, against as many independent parameters. Each
// must grow linearly (the fitted complexity is printed after each group).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/engine_hooks.h"
#include "ntl/compiler.h"
#include "ntl/expression.h"
#include "ntl/property_list.h"
#include "ntl/user_interface.h"

namespace {

using nodra::ntl::TExpression;
using nodra::ntl::TPropertyList;

void BM_ParenthesesRender(benchmark::State& state) {
  const auto depth = static_cast<size_t>(state.range(0));
  const std::string text = std::string(depth, '(') + "1k" + std::string(depth, ')');
  TPropertyList scope;
  auto formula = TExpression::CreateFromText(text, nullptr, nullptr, &scope);
  for (auto _ : state) benchmark::DoNotOptimize(formula->GetTextIn(&scope));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParenthesesRender)->RangeMultiplier(4)->Range(25'000, 400'000)->Unit(benchmark::kMillisecond)->Complexity();

// `float pK = pK-1;` (chained) or `float pK = 1k;` (independent), compiled.
void CompileParameters(benchmark::State& state, bool chained) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "model Main = {\r\n float p0 = 1k;\r\n";
  for (int i = 1; i < n; ++i)
    text += " float p" + std::to_string(i) + " = " + (chained ? "p" + std::to_string(i - 1) : "1k") + ";\r\n";
  text += "};\r\n";
  const std::string file =
      (std::filesystem::temp_directory_path() / ("nodra_nesting_bench_" + std::to_string(::getpid()) + ".ntl")).string();
  nodra::TRecordingUserInterface ui;
  nodra::engine::TEngineCompileHooks hooks({}, ui);
  for (auto _ : state) {
    TPropertyList root;
    nodra::ntl::SetHooks(root, &hooks);
    if (nodra::ntl::CompileProject(file, text, root, ui).Failed()) state.SkipWithError("compile error");
  }
  state.SetComplexityN(state.range(0));
}
void BM_ParameterChain(benchmark::State& state) { CompileParameters(state, true); }
void BM_IndependentParameters(benchmark::State& state) { CompileParameters(state, false); }
BENCHMARK(BM_ParameterChain)->RangeMultiplier(4)->Range(3'125, 50'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_IndependentParameters)->RangeMultiplier(4)->Range(3'125, 50'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
