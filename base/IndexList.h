// SPDX-License-Identifier: MIT
// Compile-time index lists and array lengths, for tables built from other
// tables by pack expansion; the freestanding image has no standard library.
#pragma once

#include "platform/EfiTypes.h"

template <typename T, UINTN N>
constexpr UINTN ArrayLength(const T (&)[N]) {
  return N;
}

template <UINTN... I>
struct IndexList {};

namespace IndexListDetail {
template <UINTN N, UINTN... I>
struct Make : Make<N - 1, N - 1, I...> {};
template <UINTN... I>
struct Make<0, I...> {
  using Type = IndexList<I...>;
};
} // namespace IndexListDetail

// IndexList<0, 1, ..., N - 1>.
template <UINTN N>
using MakeIndexList = typename IndexListDetail::Make<N>::Type;
