// Path lookup in flat scopes of growing size: a hit on the first entry, a hit
// on the last, a miss, and building a scope the way the reader does (look the
// name up for duplicates, then append). Past the index threshold the cost per
// lookup must stay flat.

#include <benchmark/benchmark.h>

#include <string>

#include "ntl/property_list.h"

namespace {

using nodra::ntl::TPathResult;
using nodra::ntl::TPropertyList;

void Fill(TPropertyList& scope, int64_t count) {
  for (int64_t i = 0; i < count; ++i) scope.AddFloat("Entry" + std::to_string(i), 1);
}

void Lookup(benchmark::State& state, const std::string& path) {
  TPropertyList scope;
  Fill(scope, state.range(0));
  for (auto _ : state) {
    TPathResult r = scope.FindPath(path);
    benchmark::DoNotOptimize(r);
  }
}

void BM_FindPathHitFirst(benchmark::State& state) { Lookup(state, "ENTRY0"); }
void BM_FindPathHitLast(benchmark::State& state) { Lookup(state, "entry" + std::to_string(state.range(0) - 1)); }
void BM_FindPathMiss(benchmark::State& state) { Lookup(state, "Missing"); }

void BM_BuildScopeWithDuplicateCheck(benchmark::State& state) {
  for (auto _ : state) {
    TPropertyList scope;
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::string name = "Entry" + std::to_string(i);
      if (!scope.FindPath(name).Entry) scope.AddFloat(name, 1);
    }
    benchmark::DoNotOptimize(scope.Count());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_FindPathHitFirst)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_FindPathHitLast)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_FindPathMiss)->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(BM_BuildScopeWithDuplicateCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
