// A broken invariant is a crash, so libFuzzer keeps the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define REQUIRE(cond)                                                                   \
  do {                                                                                  \
    if (!(cond)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)
