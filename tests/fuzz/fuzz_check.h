#pragma once
// A property a fuzz target checks: when it fails, the input is a crash for
// the fuzzer and a failure for the replay.

#include <cstdio>
#include <cstdlib>

#define NODRA_FUZZ_CHECK(condition)                                                   \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)
