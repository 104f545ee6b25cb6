// SPDX-License-Identifier: MIT
// Field offsets and values of the PE32+ format that the image loader reads.
// Offsets are relative to the start of the structure they belong to.
#pragma once

#include <cstdint>

namespace loader::pe {

// DOS header.
inline constexpr std::uint32_t DosHeaderSize = 64;
inline constexpr std::uint16_t DosMagic = 0x5A4D; // "MZ"
inline constexpr std::uint32_t DosNewHeaderOffset = 0x3C;

// "PE\0\0" and the COFF file header that follows it.
inline constexpr std::uint32_t PeSignature = 0x00004550;
inline constexpr std::uint32_t CoffHeaderSize = 20;
inline constexpr std::uint32_t CoffMachine = 0;
inline constexpr std::uint32_t CoffNumberOfSections = 2;
inline constexpr std::uint32_t CoffSizeOfOptionalHeader = 16;
inline constexpr std::uint32_t CoffCharacteristics = 18;

inline constexpr std::uint16_t MachineX64 = 0x8664;
inline constexpr std::uint16_t MachineArm64 = 0xAA64;
// The loader runs an image's code directly, so only images of the host's own
// machine are loaded (EFIAPI is that machine's UEFI calling convention).
#if defined(__x86_64__)
inline constexpr std::uint16_t HostMachine = MachineX64;
inline constexpr char HostMachineName[] = "x86-64";
#elif defined(__aarch64__)
inline constexpr std::uint16_t HostMachine = MachineArm64;
inline constexpr char HostMachineName[] = "AArch64";
#else
#error "the image loader runs images of its host's machine: x86-64 or AArch64 only"
#endif
inline constexpr std::uint16_t FileRelocsStripped = 0x0001;
inline constexpr std::uint16_t FileExecutableImage = 0x0002;

// PE32+ optional header.
inline constexpr std::uint16_t Pe32PlusMagic = 0x20B;
inline constexpr std::uint16_t Pe32Magic = 0x10B;
inline constexpr std::uint32_t OptMagic = 0;
inline constexpr std::uint32_t OptAddressOfEntryPoint = 16;
inline constexpr std::uint32_t OptImageBase = 24;
inline constexpr std::uint32_t OptSectionAlignment = 32;
inline constexpr std::uint32_t OptFileAlignment = 36;
inline constexpr std::uint32_t OptSizeOfImage = 56;
inline constexpr std::uint32_t OptSizeOfHeaders = 60;
inline constexpr std::uint32_t OptSubsystem = 68;
inline constexpr std::uint32_t OptNumberOfRvaAndSizes = 108;
inline constexpr std::uint32_t OptDataDirectories = 112;
inline constexpr std::uint32_t DataDirectorySize = 8;

inline constexpr std::uint32_t DirectoryImport = 1;
inline constexpr std::uint32_t DirectoryBaseRelocation = 5;

inline constexpr std::uint16_t SubsystemEfiApplication = 10;
inline constexpr std::uint16_t SubsystemEfiBootServiceDriver = 11;
inline constexpr std::uint16_t SubsystemEfiRuntimeDriver = 12;

// Section header.
inline constexpr std::uint32_t SectionHeaderSize = 40;
inline constexpr std::uint32_t SecVirtualSize = 8;
inline constexpr std::uint32_t SecVirtualAddress = 12;
inline constexpr std::uint32_t SecSizeOfRawData = 16;
inline constexpr std::uint32_t SecPointerToRawData = 20;
inline constexpr std::uint32_t SecCharacteristics = 36;

inline constexpr std::uint32_t SectionCode = 0x00000020;
inline constexpr std::uint32_t SectionExecute = 0x20000000;
inline constexpr std::uint32_t SectionRead = 0x40000000;
inline constexpr std::uint32_t SectionWrite = 0x80000000;

// Base relocation blocks: page RVA, block size, then 16-bit entries of a
// 4-bit type and a 12-bit offset.
inline constexpr std::uint32_t RelocBlockHeaderSize = 8;
inline constexpr unsigned RelocAbsolute = 0;
inline constexpr unsigned RelocDir64 = 10;

} // namespace loader::pe
