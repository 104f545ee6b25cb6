#!/bin/busybox sh
# SPDX-License-Identifier: MIT
# /init of the hardware-path guest: loads the drivers, makes the virtual
# devices the refusals need, runs the tool on every block device and network
# interface, copies what the tool reads into /fixture and prints it as a
# base64 tar between markers on the console.
export PATH=/bin
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules.order); do insmod /modules/$m 2>/dev/null || echo "::init insmod $m failed"; done
# Every disk the command line attached, or ten seconds.
want=$(cat /disks.count)
i=0
while [ $i -lt 100 ]; do
  n=0
  for b in /sys/class/block/*; do
    [ -e $b/dev ] && [ ! -e $b/partition ] && [ "$(cat $b/size)" != 0 ] && n=$((n + 1))
  done
  [ $n -ge $want ] && break
  usleep 100000
  i=$((i + 1))
done
# The interfaces without hardware: a bridge, a veth pair, a VLAN on the
# first card (ifb0 and ifb1 come with their module); a loop device over a
# file.
first=
for n in /sys/class/net/*; do [ -e $n/device ] && { first=${n##*/}; break; }; done
ip link add br0 type bridge
ip link add vpair type veth # its peer is named veth0
[ -n "$first" ] && ip link add link $first name $first.5 type vlan id 5
dd if=/dev/zero of=/loop.img bs=1k count=1024 2>/dev/null
losetup /dev/loop0 /loop.img
# An md array (linear, no superblock) over the loop device, through sysfs.
mknod /dev/md0 b 9 0
echo > /dev/null < /dev/md0 2>/dev/null
if [ -d /sys/block/md0/md ]; then
  echo none > /sys/block/md0/md/metadata_version
  echo linear > /sys/block/md0/md/level
  echo 1 > /sys/block/md0/md/raid_disks
  echo 7:0 > /sys/block/md0/md/new_dev
  for d in /sys/block/md0/md/dev-*; do echo 0 > $d/slot; echo 0 > $d/offset; echo 1024 > $d/size; done
  echo active > /sys/block/md0/md/array_state 2>/dev/null || echo "::init md not active"
fi

echo "::init run $(cut -d" " -f1 /proc/uptime)"
for b in /sys/class/block/*; do
  name=${b##*/}
  [ -e $b/dev ] || continue
  if [ -e $b/partition ]; then
    /bin/devpath path-of --partition /dev/$name --full > /out 2>/err
  else
    echo "::block $name $(cat $b/size) $(cat $b/dev)"
    /bin/devpath path-of --block /dev/$name --full > /out 2>/err
  fi
  echo "::rc $name $?"
  while read -r l; do echo "::out $name $l"; done < /out
  while read -r l; do echo "::err $name $l"; done < /err
done
for n in /sys/class/net/*; do
  name=${n##*/}
  echo "::net $name $(cat $n/address)"
  /bin/devpath path-of --netdev $name > /out 2>/err
  echo "::rc $name $?"
  while read -r l; do echo "::out $name $l"; done < /out
  while read -r l; do echo "::err $name $l"; done < /err
done

if [ ! -e /capture ]; then
  echo "::init done $(cut -d" " -f1 /proc/uptime)"
  poweroff -f
fi

# The fixture (when asked for): each device's directory chain up to /sys/devices with the
# attributes the tool reads, symbolic links kept as links (their targets
# made as empty directories), and the class and dev links themselves.
F=/fixture
keep() { # copy one file or link under $F
  [ -e "$1" ] || [ -L "$1" ] || return 0
  mkdir -p "$F${1%/*}"
  if [ -L "$1" ]; then
    [ -e "$F$1" ] || [ -L "$F$1" ] || ln -s "$(readlink "$1")" "$F$1"
    t=$(readlink -f "$1")
    [ -d "$t" ] && mkdir -p "$F$t"
  else
    # The shell's own read: no process per file.
    [ -e "$F$1" ] || while IFS= read -r l || [ -n "$l" ]; do echo "$l"; done < "$1" > "$F$1" 2>/dev/null
  fi
}
ATTRS="uevent dev partition start size nsid eui nguid wwid port_no sata_spd speed devnum type
address addr_len iflink ifindex hid uid adr bInterfaceNumber bConfigurationValue class
vendor device transport state cntlid serial subsystem firmware_node driver maxchild"
chain() { # every directory from $1 up to /sys/devices
  d=$(readlink -f "$1")
  while [ "$d" != /sys/devices ] && [ "$d" != /sys ] && [ "$d" != / ]; do
    [ -e "$F$d/.seen" ] && break # this one and those above it are copied
    mkdir -p "$F$d"
    : > "$F$d/.seen"
    for a in $ATTRS; do keep "$d/$a"; done
    for fw in "$d/firmware_node"; do
      [ -e "$fw" ] && for a in hid uid adr path; do keep "$(readlink -f $fw)/$a"; done
    done
    d=${d%/*}
  done
}
for b in /sys/class/block/*; do
  [ -e $b/dev ] && [ "$(cat $b/size)" != 0 ] || continue
  keep $b; keep /sys/dev/block/$(cat $b/dev); chain $b
  for s in loop md dm; do # the directories that say what kind of volume it is
    [ -d $b/$s ] && mkdir -p $F$(readlink -f $b)/$s
  done
  [ -d $b/md ] && keep $(readlink -f $b)/md/level
  [ -d $b/loop ] && keep $(readlink -f $b)/loop/backing_file
  [ -d $b/slaves ] && for s in $b/slaves/*; do keep $s; done
done
for s in /sys/class/nvme-subsystem/*; do
  [ -e $s ] || continue
  keep $s; chain $s
  for c in $(readlink -f $s)/nvme*; do keep $c; [ -L $c ] && chain $c; done
done
for c in /sys/class/nvme/*; do keep $c; chain $c; done
for a in /sys/class/ata_port/* /sys/class/ata_link/* /sys/class/ata_device/*; do
  keep $a; chain $a
done
for n in /sys/class/net/*; do
  keep $n; chain $n
  for l in $n/lower_*; do keep $l; done
done
for h in /sys/class/mmc_host/*; do keep $h; chain $h; done
mkdir -p $F/proc/self $F/proc/net/vlan
cat /proc/self/mountinfo > $F/proc/self/mountinfo
for v in /proc/net/vlan/*; do [ -f $v ] && cat $v > $F/proc/net/vlan/${v##*/}; done
ls -ln /dev | awk '/^[bc]/ { sub(",", "", $5); print $NF " " $5 ":" $6 " " (/^b/ ? "block" : "char") }' \
  | sort > $F/dev.list
find $F -name .seen -exec rm {} +
echo "::init collected $(cut -d" " -f1 /proc/uptime)"
echo "::tar begin"
tar -C $F -czf - . | base64
echo "::tar end"
echo "::init done $(cut -d" " -f1 /proc/uptime)"
poweroff -f
