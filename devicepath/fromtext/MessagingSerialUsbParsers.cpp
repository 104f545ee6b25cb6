// SPDX-License-Identifier: MIT
// Messaging keywords (Type 0x03) for serial lines and USB devices: UART
// settings, USB devices by class (UsbClass, and the node of the class
// keywords in KeywordFamilies.h) and USB devices by serial number.
#include "devicepath/KeywordFamilies.h"
#include "devicepath/fromtext/NodeParsers.h"

namespace {

// The values "DEFAULT" stands for in the baud rate and data bits.
constexpr UINT64 DefaultBaudRate = 115200;
constexpr UINT8 DefaultDataBits = 8;

// Parity is told by its first character alone (UartParityLetters). The
// strict reading knows the letters and the words they begin.
constexpr const CHAR16 *ParityWords[] = {u"D",    u"N",    u"E",   u"O",    u"M",    u"S",
                                         u"None", u"Even", u"Odd", u"Mark", u"Space"};

UINT8 ParityFromText(const CHAR16 *Text) {
  for (UINT8 Code = 0; UartParityLetters[Code] != 0; ++Code) {
    if (*Text == UartParityLetters[Code]) {
      if (StrictReading())
        ParamWord(Text, ParityWords);
      return Code;
    }
  }
  return NumberFor(Text, UartNode::Parity);
}

// Only these exact texts are codes; any other form is stored as its number.
UINT8 StopBitsFromText(const CHAR16 *Text) {
  for (UINT8 Code = 0; Code < UartStopBitsCount; ++Code)
    if (ParamEquals(Text, UartStopBitsWords[Code]))
      return Code;
  return NumberFor(Text, UartNode::StopBits);
}

// An omitted USB identifier means "any": all ones of its field.
template <typename T>
T UsbIdFromText(const CHAR16 *Text, Field<T> F) {
  return *Text == 0 ? static_cast<T>(~static_cast<T>(0)) : NumberFor(Text, F);
}

constexpr UsbClassTemplate ClassFromText = {1, 0, 1, 0};

} // namespace

EFI_DEVICE_PATH_PROTOCOL *ParseUart(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *BaudText = NextParam(&Cursor);
  const CHAR16 *DataBitsText = NextParam(&Cursor);
  const CHAR16 *ParityText = NextParam(&Cursor);
  const CHAR16 *StopBitsText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node = CreateNode(MESSAGING_DEVICE_PATH, MSG_UART_DP, UartNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  UINT64 BaudRate = DefaultBaudRate;
  if (!ParamEquals(BaudText, u"DEFAULT"))
    TextToUint64(BaudText, &BaudRate);
  WriteUnaligned64(Bytes + UartNode::BaudRate, BaudRate);
  Bytes[UartNode::DataBits] = ParamEquals(DataBitsText, u"DEFAULT")
                                  ? DefaultDataBits
                                  : NumberFor(DataBitsText, UartNode::DataBits);
  Bytes[UartNode::Parity] = ParityFromText(ParityText);
  Bytes[UartNode::StopBits] = StopBitsFromText(StopBitsText);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseUsbClassNode(CHAR16 *Text, const UsbClassTemplate *Template) {
  CHAR16 *Cursor = Text;
  const CHAR16 *VendorText = NextParam(&Cursor);
  const CHAR16 *ProductText = NextParam(&Cursor);
  const CHAR16 *ClassText = Template->ClassInText ? NextParam(&Cursor) : nullptr;
  const CHAR16 *SubClassText = Template->SubClassInText ? NextParam(&Cursor) : nullptr;
  const CHAR16 *ProtocolText = NextParam(&Cursor);

  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, UsbClassNode::Size);
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  WriteUnaligned16(Bytes + UsbClassNode::VendorId,
                   UsbIdFromText(VendorText, UsbClassNode::VendorId));
  WriteUnaligned16(Bytes + UsbClassNode::ProductId,
                   UsbIdFromText(ProductText, UsbClassNode::ProductId));
  Bytes[UsbClassNode::DeviceClass] = ClassText != nullptr
                                         ? UsbIdFromText(ClassText, UsbClassNode::DeviceClass)
                                         : Template->FixedClass;
  Bytes[UsbClassNode::DeviceSubClass] =
      SubClassText != nullptr ? UsbIdFromText(SubClassText, UsbClassNode::DeviceSubClass)
                              : Template->FixedSubClass;
  Bytes[UsbClassNode::DeviceProtocol] = UsbIdFromText(ProtocolText, UsbClassNode::DeviceProtocol);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL *ParseUsbClass(CHAR16 *Text) {
  return ParseUsbClassNode(Text, &ClassFromText);
}

EFI_DEVICE_PATH_PROTOCOL *ParseUsbWwid(CHAR16 *Text) {
  CHAR16 *Cursor = Text;
  const CHAR16 *VendorText = NextParam(&Cursor);
  const CHAR16 *ProductText = NextParam(&Cursor);
  const CHAR16 *InterfaceText = NextParam(&Cursor);
  CHAR16 *Serial = NextParam(&Cursor);

  // Enclosing double quotation marks are dropped; they do not protect commas.
  UINTN SerialLength = ParamLength(Serial);
  if (SerialLength >= 2 && Serial[0] == u'"' && Serial[SerialLength - 1] == u'"') {
    Serial[SerialLength - 1] = 0;
    ++Serial;
    SerialLength -= 2;
  }
  EFI_DEVICE_PATH_PROTOCOL *Node =
      CreateNode(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP,
                 VariableNodeLength(UsbWwidNode::MinSize, SerialLength * sizeof(CHAR16)));
  if (Node == nullptr)
    return nullptr;
  UINT8 *Bytes = NodeBytes(Node);
  WriteUnaligned16(Bytes + UsbWwidNode::VendorId, NumberFor(VendorText, UsbWwidNode::VendorId));
  WriteUnaligned16(Bytes + UsbWwidNode::ProductId, NumberFor(ProductText, UsbWwidNode::ProductId));
  WriteUnaligned16(Bytes + UsbWwidNode::InterfaceNumber,
                   NumberFor(InterfaceText, UsbWwidNode::InterfaceNumber));
  for (UINTN Index = 0; Index < SerialLength; ++Index)
    WriteUnaligned16(Bytes + UsbWwidNode::SerialNumber + Index * sizeof(CHAR16), Serial[Index]);
  return Node;
}
