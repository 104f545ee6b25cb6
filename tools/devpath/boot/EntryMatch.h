// SPDX-License-Identifier: MIT
// When two boot entries are the same, as firmware would see them: device
// paths naming one loader on one partition, and entries equal byte for
// byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devpath {

// Whether device paths A and B (each up to its end node) name the same
// loader as firmware matches them: when both hold an HD() node, from it on
// only, with HD() compared by its signature (the GPT partition GUID, or the
// MBR disk signature and partition number: start and size change when a
// partition is moved or grown), the file path nodes' text joined and
// compared without regard to case (as the FAT driver compares names), and
// every other node byte for byte; the hardware nodes in front of HD() are
// left out, so a short form matches the whole path of its partition.
// Without an HD() node in both, the whole paths byte for byte.
bool SameLoader(const std::uint8_t *A, std::size_t ASize, const std::uint8_t *B, std::size_t BSize);
bool SameLoader(const std::vector<std::uint8_t> &A, const std::vector<std::uint8_t> &B);

} // namespace devpath
