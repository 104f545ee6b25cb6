/* SPDX-License-Identifier: MIT */
/* nsgdp_hardware_path_of_block and nsgdp_hardware_path_of_netdev from C on
 * the sysfs tree captured from a q35 guest (tests/hwpath/fixtures/q35): the
 * bytes, as the library renders them, give the tool's paths; notes, refusals
 * and NULL arguments. */
#include <nsg/devpath_hardware.h>

#include <stdio.h>
#include <string.h>

#include "CCheck.h"

/* Asks the library for the hardware paths of block devices and network interfaces in a captured
   guest tree and compares the rendered text with the expected one. Numbers turns a device name
   into major and minor numbers, main passes these with the tree's root to the library, and
   CheckText renders, compares and frees the bytes. The calls in main share one set of output
   variables, so a result has to be released before the next call writes over it. The refusals come
   last and rely on stale values left in those variables. */
static const char Sys[] = NSG_HWPATH_FIXTURES "/q35/sys";
static const char Proc[] = NSG_HWPATH_FIXTURES "/q35/proc";

/* The device numbers of a block device in the guest's dev.list. */
static int Numbers(const char *Name, unsigned *Major, unsigned *Minor) {
  /* The widths 63 and 15 in the scan format leave one byte of Node and Kind for the NUL, so they
     have to change together with these sizes. */
  char Line[256], Node[64], Kind[16];
  FILE *F = fopen(NSG_HWPATH_FIXTURES "/q35/dev.list", "r");
  int Found = 0;
  /* Stops at the first block device of that name. Lines that do not match may still store their
     numbers through Major and Minor, so the two are meaningful only when 1 is returned; a list
     that cannot be opened gives 0. */
  while (F != NULL && !Found && fgets(Line, sizeof Line, F) != NULL)
    Found = sscanf(Line, "%63s %u:%u %15s", Node, Major, Minor, Kind) == 4 &&
            strcmp(Node, Name) == 0 && strcmp(Kind, "block") == 0;
  if (F != NULL)
    fclose(F);
  return Found;
}

/* Takes over Path: after a good status the bytes are freed here and the caller must not use them
   again. */
static void CheckText(nsgdp_status S, void *Path, size_t Size, const char *Expected,
                      const char *What) {
  char *Text = NULL;
  CHECK(S == NSGDP_OK, "%s: status %s", What, nsgdp_status_text(S));
  if (S != NSGDP_OK)
    return;
  CHECK(nsgdp_path_to_text(Path, Size, 0, &Text, NULL) == NSGDP_OK, "%s: no text", What);
  CHECK(Text != NULL && strcmp(Text, Expected) == 0, "%s: '%s', expected '%s'", What,
        Text ? Text : "(null)", Expected);
  nsgdp_free(Text);
  nsgdp_free(Path);
}

int main(void) {
  static const struct {
    const char *Name, *Path;
  } Disks[] = {
      {"sda", "PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x2,0xFFFF,0x0)"},
      {"vdb", "PciRoot(0x20)/Pci(0x0,0x0)/Pci(0x0,0x0)"},
      {"sdc", "PciRoot(0x0)/Pci(0x7,0x0)/USB(0x0,0x0)/USB(0x1,0x0)"},
  };
  size_t I;
  void *Path = NULL;
  size_t Size = 0;
  char *Notes = NULL;
  nsgdp_error E;
  unsigned Major = 0, Minor = 0;
  nsgdp_status S;

  for (I = 0; I < sizeof Disks / sizeof Disks[0]; ++I) {
    CHECK(Numbers(Disks[I].Name, &Major, &Minor), "%s not in dev.list", Disks[I].Name);
    S = nsgdp_hardware_path_of_block(Sys, Major, Minor, &Path, &Size, &Notes, &E);
    CheckText(S, Path, Size, Disks[I].Path, Disks[I].Name);
    CHECK(Notes == NULL, "%s: notes '%s'", Disks[I].Name, Notes);
  }

  /* An EUI-64 the tree does not hold: zero, and a note says so. */
  CHECK(Numbers("nvme0n1", &Major, &Minor), "nvme0n1 not in dev.list");
  /* Major and Minor are those Numbers has just read for nvme0n1. */
  S = nsgdp_hardware_path_of_block(Sys, Major, Minor, &Path, &Size, &Notes, &E);
  CheckText(S, Path, Size, "PciRoot(0x0)/Pci(0x4,0x0)/NVMe(0x1,00-00-00-00-00-00-00-00)", "nvme");
  CHECK(Notes != NULL && strstr(Notes, "written as zero\n") != NULL, "nvme notes '%s'",
        Notes ? Notes : "(null)");
  nsgdp_free(Notes);

  /* HTTP boot over IPv6 on a VLAN, the URI with a comma. */
  S = nsgdp_hardware_path_of_netdev(Sys, Proc, "eth0.5", NSGDP_NETDEV_IPV6, "http://h/a,b.efi",
                                    &Path, &Size, NULL, &E);
  CheckText(S, Path, Size,
            "PciRoot(0x0)/Pci(0x3,0x0)/MAC(525400123402,0x1)/Vlan(5)/"
            "IPv6(0000:0000:0000:0000:0000:0000:0000:0000,0x0,StatefulAutoConfigure,"
            "0000:0000:0000:0000:0000:0000:0000:0000,0x0,0000:0000:0000:0000:0000:0000:0000:0000)/"
            "Uri(http://h/a,b.efi)",
            "vlan ipv6 uri");

  /* Refusals: no output, the reason. */
  S = nsgdp_hardware_path_of_netdev(Sys, Proc, "lo", 0, NULL, &Path, &Size, &Notes, &E);
  CHECK(S == NSGDP_ERR_NO_HARDWARE_PATH && E.status == S, "lo: %s", nsgdp_status_text(S));
  CHECK(strstr(E.reason, "lo has no hardware device") != NULL, "lo: '%s'", E.reason);
  /* Path and Notes still hold pointers freed earlier, so finding them NULL shows that the refused
     call cleared them itself. */
  CHECK(Path == NULL && Size == 0 && Notes == NULL, "lo: output left");
  CHECK(Numbers("md0", &Major, &Minor), "md0 not in dev.list");
  S = nsgdp_hardware_path_of_block(Sys, Major, Minor, &Path, &Size, NULL, &E);
  CHECK(S == NSGDP_ERR_NO_HARDWARE_PATH && strstr(E.reason, "md RAID array") != NULL, "md: '%s'",
        E.reason);
  S = nsgdp_hardware_path_of_netdev(Sys, Proc, "eth0", 0x8, NULL, &Path, &Size, NULL, &E);
  CHECK(S == NSGDP_ERR_BAD_FLAGS, "flags: %s", nsgdp_status_text(S));
  S = nsgdp_hardware_path_of_netdev(Sys, Proc, NULL, 0, NULL, &Path, &Size, NULL, &E);
  CHECK(S == NSGDP_ERR_NULL_ARGUMENT, "NULL interface: %s", nsgdp_status_text(S));
  /* The device numbers do not matter here, since the missing output pointer has to be refused. */
  S = nsgdp_hardware_path_of_block(Sys, 8, 0, NULL, &Size, NULL, &E);
  CHECK(S == NSGDP_ERR_NULL_ARGUMENT, "NULL path: %s", nsgdp_status_text(S));

  if (Failures != 0)
    fprintf(stderr, "%d checks failed\n", Failures);
  return Failures == 0 ? 0 : 1;
}
