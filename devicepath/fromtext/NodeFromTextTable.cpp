// The keyword table: every node keyword and its parser, and the perfect hash
// the walker finds a keyword by.
#include "devicepath/fromtext/NodeParsers.h"

#include "devicepath/fromtext/KeywordHash.h"

constexpr NodeFromTextEntry NodeFromTextTable[] = {
    {u"Path", ParsePath},
    {u"HardwarePath", ParseHardwarePath},
    {u"Pci", ParsePci},
    {u"PcCard", ParsePcCard},
    {u"MemoryMapped", ParseMemoryMapped},
    {u"VenHw", ParseVenHw},
    {u"Ctrl", ParseCtrl},
    {u"BMC", ParseBMC},
    {u"AcpiPath", ParseAcpiPath},
    {u"Acpi", ParseAcpi},
    {u"PciRoot", ParsePciRoot},
    {u"PcieRoot", ParsePcieRoot},
    {u"Floppy", ParseFloppy},
    {u"Keyboard", ParseKeyboard},
    {u"Serial", ParseSerial},
    {u"ParallelPort", ParseParallelPort},
    {u"AcpiEx", ParseAcpiEx},
    {u"AcpiExp", ParseAcpiExp},
    {u"AcpiAdr", ParseAcpiAdr},
    {u"Msg", ParseMsg},
    {u"Ata", ParseAta},
    {u"Scsi", ParseScsi},
    {u"Fibre", ParseFibre},
    {u"FibreEx", ParseFibreEx},
    {u"I1394", ParseI1394},
    {u"USB", ParseUSB},
    {u"I2O", ParseI2O},
    {u"Infiniband", ParseInfiniband},
    {u"VenMsg", ParseVenMsg},
    {u"VenPcAnsi", ParseVenPcAnsi},
    {u"VenVt100", ParseVenVt100},
    {u"VenVt100Plus", ParseVenVt100Plus},
    {u"VenUtf8", ParseVenUtf8},
    {u"UartFlowCtrl", ParseUartFlowCtrl},
    {u"SAS", ParseSAS},
    {u"SasEx", ParseSasEx},
    {u"NVMe", ParseNVMe},
    {u"UFS", ParseUFS},
    {u"SD", ParseSD},
    {u"eMMC", ParseEMMC},
    {u"DebugPort", ParseDebugPort},
    {u"MAC", ParseMAC},
    {u"IPv4", ParseIPv4},
    {u"IPv6", ParseIPv6},
    {u"Uart", ParseUart},
    {u"UsbClass", ParseUsbClass},
    {u"UsbAudio", ParseUsbAudio},
    {u"UsbCDCControl", ParseUsbCDCControl},
    {u"UsbHID", ParseUsbHID},
    {u"UsbImage", ParseUsbImage},
    {u"UsbPrinter", ParseUsbPrinter},
    {u"UsbMassStorage", ParseUsbMassStorage},
    {u"UsbHub", ParseUsbHub},
    {u"UsbCDCData", ParseUsbCDCData},
    {u"UsbSmartCard", ParseUsbSmartCard},
    {u"UsbVideo", ParseUsbVideo},
    {u"UsbDiagnostic", ParseUsbDiagnostic},
    {u"UsbWireless", ParseUsbWireless},
    {u"UsbDeviceFirmwareUpdate", ParseUsbDeviceFirmwareUpdate},
    {u"UsbIrdaBridge", ParseUsbIrdaBridge},
    {u"UsbTestAndMeasurement", ParseUsbTestAndMeasurement},
    {u"UsbWwid", ParseUsbWwid},
    {u"Unit", ParseUnit},
    {u"iSCSI", ParseISCSI},
    {u"Vlan", ParseVlan},
    {u"Dns", ParseDns},
    {u"Uri", ParseUri},
    {u"Bluetooth", ParseBluetooth},
    {u"Wi-Fi", ParseWiFi},
    {u"BluetoothLE", ParseBluetoothLE},
    {u"MediaPath", ParseMediaPath},
    {u"HD", ParseHD},
    {u"CDROM", ParseCDROM},
    {u"VenMedia", ParseVenMedia},
    {u"Media", ParseMedia},
    {u"Fv", ParseFv},
    {u"FvFile", ParseFvFile},
    {u"Offset", ParseOffset},
    {u"RamDisk", ParseRamDisk},
    {u"VirtualDisk", ParseVirtualDisk},
    {u"VirtualCD", ParseVirtualCD},
    {u"PersistentVirtualDisk", ParsePersistentVirtualDisk},
    {u"PersistentVirtualCD", ParsePersistentVirtualCD},
    {u"BbsPath", ParseBbsPath},
    {u"BBS", ParseBBS},
    {u"Sata", ParseSata},
    {nullptr, nullptr},
};

static_assert(sizeof(NodeFromTextTable) / sizeof(NodeFromTextTable[0]) ==
                  NodeFromTextEntryCount + 1,
              "every keyword has one entry, then the terminating entry");

namespace {

constexpr keyword_hash::Index KeywordIndex =
    keyword_hash::Build(NodeFromTextTable, NodeFromTextEntryCount);
static_assert(keyword_hash::FindsEveryRow(NodeFromTextTable, NodeFromTextEntryCount, KeywordIndex),
              "every keyword has a slot of its own");

} // namespace

const NodeFromTextEntry *FindNodeKeyword(const CHAR16 *Keyword, UINTN Length) {
  return keyword_hash::Find(NodeFromTextTable, KeywordIndex, Keyword, Length);
}
