// SPDX-License-Identifier: MIT
// The generic keywords: a node of any Type and SubType with opaque data.
#include "devicepath/fromtext/NodeParsers.h"

// Hands the text to ParseGenericNode together with a node Type. ParsePath reads that Type from the
// first parameter, while the other keywords each fix it, so their text begins directly with what
// follows the Type.
EFI_DEVICE_PATH_PROTOCOL *ParsePath(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const UINT8 Type = NumberFor(NextParam(&Cursor), GenericNode::Type);
  // Cursor now stands past the Type; passing Text would offer it again.
  return ParseGenericNode(Type, Cursor);
}

EFI_DEVICE_PATH_PROTOCOL *ParseHardwarePath(CHAR16 *Text) {
  return ParseGenericNode(HARDWARE_DEVICE_PATH, Text);
}

EFI_DEVICE_PATH_PROTOCOL *ParseAcpiPath(CHAR16 *Text) {
  return ParseGenericNode(ACPI_DEVICE_PATH, Text);
}

EFI_DEVICE_PATH_PROTOCOL *ParseMsg(CHAR16 *Text) {
  return ParseGenericNode(MESSAGING_DEVICE_PATH, Text);
}

EFI_DEVICE_PATH_PROTOCOL *ParseMediaPath(CHAR16 *Text) {
  return ParseGenericNode(MEDIA_DEVICE_PATH, Text);
}

EFI_DEVICE_PATH_PROTOCOL *ParseBbsPath(CHAR16 *Text) {
  return ParseGenericNode(BBS_DEVICE_PATH, Text);
}
