/* SPDX-License-Identifier: MIT */
/* The C tests' check: a failed condition is counted and printed with its
 * line and a printf-formatted case; the test's exit status is then 1. */
#ifndef NSG_TESTS_CCHECK_H
#define NSG_TESTS_CCHECK_H

#include <stdio.h>

static int Failures = 0;

#define CHECK(cond, ...)                                                                           \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      ++Failures;                                                                                  \
      fprintf(stderr, "%s:%d: check failed: %s: ", __FILE__, __LINE__, #cond);                     \
      fprintf(stderr, __VA_ARGS__);                                                                \
      fputc('\n', stderr);                                                                         \
    }                                                                                              \
  } while (0)

#endif
