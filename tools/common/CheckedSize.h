// SPDX-License-Identifier: MIT
// Sums and products of sizes that say when they do not fit a size_t, for the
// host side (libnsgdevpath and the tools): a wrapped size is refused, never
// used.
#pragma once

#include <cstddef>

namespace tool {

// *Sum = A + B; false (and *Sum unchanged) when it does not fit.
inline bool AddSizes(std::size_t A, std::size_t B, std::size_t *Sum) {
  std::size_t R;
  if (__builtin_add_overflow(A, B, &R))
    return false;
  *Sum = R;
  return true;
}

// *Product = A * B; false (and *Product unchanged) when it does not fit.
inline bool MultiplySizes(std::size_t A, std::size_t B, std::size_t *Product) {
  std::size_t R;
  if (__builtin_mul_overflow(A, B, &R))
    return false;
  *Product = R;
  return true;
}

} // namespace tool
