// SPDX-License-Identifier: MIT
// The checks of every fuzz target: a broken invariant is an abort with its
// sentence, which libFuzzer reports as a crash with the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char *What) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", What);
  std::abort();
}

inline void Require(bool Condition, const char *What) {
  if (!Condition)
    Fail(What);
}

} // namespace fuzz
