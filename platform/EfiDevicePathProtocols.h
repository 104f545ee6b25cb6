// SPDX-License-Identifier: MIT
// The device path protocol GUID and EFI_DEVICE_PATH_TO_TEXT_PROTOCOL,
// declared from the public UEFI layouts. The interface of the device path
// protocol is the handle's path itself (its first node); the node header is
// declared with the node catalogue (devicepath/DevicePathNodes.h).
#pragma once

#include "platform/EfiTypes.h"

struct EFI_DEVICE_PATH_PROTOCOL;

inline constexpr EFI_GUID EfiDevicePathProtocolGuid = {
    0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

inline constexpr EFI_GUID EfiDevicePathToTextProtocolGuid = {
    0x8B843E20, 0x8132, 0x4852, {0x90, 0xCC, 0x55, 0x1A, 0x4E, 0x4A, 0x7F, 0x1C}};

// Both return a pool buffer the caller releases with FreePool, or NULL.
typedef CHAR16 *(EFIAPI *EFI_DEVICE_PATH_TO_TEXT_NODE)(const EFI_DEVICE_PATH_PROTOCOL *DeviceNode,
                                                       BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);
typedef CHAR16 *(EFIAPI *EFI_DEVICE_PATH_TO_TEXT_PATH)(const EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                                                       BOOLEAN DisplayOnly, BOOLEAN AllowShortcuts);

struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  EFI_DEVICE_PATH_TO_TEXT_NODE ConvertDeviceNodeToText;
  EFI_DEVICE_PATH_TO_TEXT_PATH ConvertDevicePathToText;
};

static_assert(__builtin_offsetof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL, ConvertDevicePathToText) == 8,
              "ConvertDevicePathToText");
static_assert(sizeof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL) == 16,
              "EFI_DEVICE_PATH_TO_TEXT_PROTOCOL size");
