#pragma once

#include <cstdio>

// A property that every input must keep. A broken one stops the process at
// once, so the fuzzer keeps the input and the replay test fails on it.
#define FUZZ_CHECK(condition)                                                                                          \
  do {                                                                                                                 \
    if (!(condition)) {                                                                                                \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition);                     \
      std::fflush(stderr);                                                                                             \
      __builtin_trap();                                                                                                \
    }                                                                                                                  \
  } while (false)
