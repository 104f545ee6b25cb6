/* SPDX-License-Identifier: MIT */
/* libnsgdevpath: whole device paths from Linux's view of the machine (sysfs),
 * from the PCI root to a disk, or to a network card for network boot. A
 * device firmware cannot name (a loop device, md, device-mapper, a virtual or
 * unknown bus, an interface without hardware) is NSGDP_ERR_NO_HARDWARE_PATH
 * with what was found in the reason; no path is guessed.
 * The sysfs and procfs arguments name the trees to read (NULL: /sys and
 * /proc); only with /sys is a device itself asked (an NVMe namespace's
 * EUI-64 through an Identify Namespace admin command, which needs root).
 * notes, when not NULL, receives NULL or the lines (each ended by "\n") of
 * what was written without being read, such as an EUI-64 written as zero;
 * release it with nsgdp_free. */
#ifndef NSG_DEVPATH_HARDWARE_H
#define NSG_DEVPATH_HARDWARE_H

#include <nsg/devpath.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The disk's path (a partition gives its disk's), device numbers major:minor:
 * PciRoot(), Pci() per function, then the bus's own nodes (NVMe, Sata, Ata,
 * Scsi, USB, SD, eMMC; nothing more for virtio-blk), closed by the end node. */
NSGDP_API nsgdp_status nsgdp_hardware_path_of_block(const char *sysfs, unsigned major,
                                                    unsigned minor, void **path, size_t *size,
                                                    char **notes, nsgdp_error *error);

/* Flag of nsgdp_hardware_path_of_netdev: an IPv6 node instead of IPv4. */
#define NSGDP_NETDEV_IPV6 0x1u

/* The network card of interface: its PCI path, MAC(address,type), Vlan(id)
 * for a VLAN interface, IPv4() (or IPv6()) for an address from DHCP, and
 * Uri(uri) when uri is not NULL (HTTP boot), closed by the end node. */
NSGDP_API nsgdp_status nsgdp_hardware_path_of_netdev(const char *sysfs, const char *procfs,
                                                     const char *interface, unsigned flags,
                                                     const char *uri, void **path, size_t *size,
                                                     char **notes, nsgdp_error *error);

#ifdef __cplusplus
}
#endif

#endif
