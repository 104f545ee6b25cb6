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

} // namespace

VOID FillUart(UINT8 *Bytes, CHAR16 *const *Params) {
  UINT64 BaudRate = DefaultBaudRate;
  if (!ParamEquals(Params[UartBaudText], u"DEFAULT"))
    TextToUint64(Params[UartBaudText], &BaudRate);
  WriteUnaligned64(Bytes + UartNode::BaudRate, BaudRate);
  Bytes[UartNode::DataBits] = ParamEquals(Params[UartDataBitsText], u"DEFAULT")
                                  ? DefaultDataBits
                                  : NumberFor(Params[UartDataBitsText], UartNode::DataBits);
  Bytes[UartNode::Parity] = ParityFromText(Params[UartParityText]);
  Bytes[UartNode::StopBits] = StopBitsFromText(Params[UartStopBitsText]);
}

VOID StoreUsbClassFields(UINT8 *Bytes, CHAR16 *const *Params, const UsbClassTemplate &Template) {
  CHAR16 *const *Param = Params;
  const CHAR16 *VendorText = *Param++;
  const CHAR16 *ProductText = *Param++;
  const CHAR16 *ClassText = Template.ClassInText ? *Param++ : nullptr;
  const CHAR16 *SubClassText = Template.SubClassInText ? *Param++ : nullptr;
  const CHAR16 *ProtocolText = *Param;
  WriteUnaligned16(Bytes + UsbClassNode::VendorId,
                   UsbIdFromText(VendorText, UsbClassNode::VendorId));
  WriteUnaligned16(Bytes + UsbClassNode::ProductId,
                   UsbIdFromText(ProductText, UsbClassNode::ProductId));
  Bytes[UsbClassNode::DeviceClass] = ClassText != nullptr
                                         ? UsbIdFromText(ClassText, UsbClassNode::DeviceClass)
                                         : Template.FixedClass;
  Bytes[UsbClassNode::DeviceSubClass] =
      SubClassText != nullptr ? UsbIdFromText(SubClassText, UsbClassNode::DeviceSubClass)
                              : Template.FixedSubClass;
  Bytes[UsbClassNode::DeviceProtocol] = UsbIdFromText(ProtocolText, UsbClassNode::DeviceProtocol);
}

VOID FillUsbClass(UINT8 *Bytes, CHAR16 *const *Params) {
  StoreUsbClassFields(Bytes, Params, UsbClassFromText);
}

namespace {

// The serial number without the double quotation marks that may enclose
// it; they do not protect commas. Its first character and its length.
struct SerialText {
  const CHAR16 *Text;
  UINTN Length;
};

SerialText UsbWwidSerial(const CHAR16 *Serial) {
  const UINTN Length = ParamLength(Serial);
  if (Length >= 2 && Serial[0] == u'"' && Serial[Length - 1] == u'"')
    return {Serial + 1, Length - 2};
  return {Serial, Length};
}

} // namespace

UINT16 SizeUsbWwid(CHAR16 *const *Params) {
  return VariableNodeLength(UsbWwidNode::MinSize,
                            UsbWwidSerial(Params[UsbWwidSerialText]).Length * sizeof(CHAR16));
}

VOID FillUsbWwid(UINT8 *Bytes, CHAR16 *const *Params) {
  WriteUnaligned16(Bytes + UsbWwidNode::VendorId,
                   NumberFor(Params[UsbWwidVendorText], UsbWwidNode::VendorId));
  WriteUnaligned16(Bytes + UsbWwidNode::ProductId,
                   NumberFor(Params[UsbWwidProductText], UsbWwidNode::ProductId));
  WriteUnaligned16(Bytes + UsbWwidNode::InterfaceNumber,
                   NumberFor(Params[UsbWwidInterfaceText], UsbWwidNode::InterfaceNumber));
  const SerialText Serial = UsbWwidSerial(Params[UsbWwidSerialText]);
  for (UINTN Index = 0; Index < Serial.Length; ++Index)
    WriteUnaligned16(Bytes + UsbWwidNode::SerialNumber + Index * sizeof(CHAR16),
                     Serial.Text[Index]);
}
