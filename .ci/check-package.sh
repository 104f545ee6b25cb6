#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packaging checks, run by test.sh:
#  1. a host-only build (no tests, no EFI images) with GoogleTest, Google
#     Benchmark and every program in the system's bin folders (clang,
#     lld-link) hidden from CMake builds devpath, gate-run and the library;
#  2. the README's package command builds the three .debs (the tools and
#     images, the library, its development files); lintian finds no error in
#     any, the runtime package holds no test image and the library no more
#     than the library, every program is built for the package's machine;
#     an install into a temporary prefix, and the .debs unpacked into a
#     temporary root, are each used from their own files alone: the tools
#     (gate-run finding its installed image), the manual pages, the bash
#     completions, the example built with pkg-config and with CMake, and the
#     library's exported symbols;
#  3. the arm64 .debs (README's second package command, cross-built): the
#     same checks of each package, the same files as the amd64 ones, the
#     same exported symbols, and the runtime package used on AArch64 Linux
#     booted by U-Boot in QEMU (the tools with the libraries of what the
#     package depends on, gate-run finding its AArch64 image, devpath and
#     gate-run on the firmware's variables). Off CI a missing cross compiler
#     or QEMU skips this part, saying so; under CI=true it fails.
# NSG_JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${NSG_JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

# expect NAME PATTERN TEXT: TEXT must contain the extended regex PATTERN.
expect() {
  grep -Eq -- "$2" <<<"$3" || fail "$1: expected /$2/ in:"$'\n'"$3"
}

echo "== host-only build"
# CMake sees only this folder of programs: the GNU compilers, binutils, gzip
# (essential in Debian: the packaging compresses with it) and
# ninja, and neither clang nor lld-link.
mkdir "$work/bin"
for tool in gcc g++ cc c++ ar ranlib nm objdump objcopy readelf strip ld addr2line ninja gzip; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
host=build/host-only
rm -rf "$host"
cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DNSG_EFI_IMAGES=OFF \
  -DNSG_WERROR=ON -DCMAKE_C_COMPILER="$work/bin/gcc" -DCMAKE_CXX_COMPILER="$work/bin/g++" \
  -DCMAKE_MAKE_PROGRAM="$work/bin/ninja" -DCMAKE_IGNORE_PATH="/usr/bin;/bin;/usr/local/bin;/usr/sbin;/sbin" \
  -DCMAKE_PROGRAM_PATH="$work/bin" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli \
  >"$work/host.log" ||
  { cat "$work/host.log"; fail "host-only configure failed"; }
cmake --build "$host" --parallel "$jobs" --target devpath gate-run nsgdevpath >>"$work/host.log" ||
  { cat "$work/host.log"; fail "host-only build failed"; }
! grep -Eq 'clang|lld-link' "$host/build.ninja" || fail "host-only build runs clang or lld-link"
! grep -Eq '^(GTest|benchmark)_DIR:PATH=/' "$host/CMakeCache.txt" || fail "host-only build found a test package"
expect "host-only devpath --version" '^devpath [0-9]+\.[0-9]+\.[0-9]+$' "$("$host/tools/devpath/devpath" --version)"

# check_debs ARCH FOLDER: the three .debs for the Debian architecture ARCH
# in FOLDER, each judged by lintian and by what it holds; sets deb,
# library_deb, dev_deb and version, and unpacks them into $work/root-ARCH.
check_debs() {
  local arch=$1 folder=$2
  echo "== packages for $arch"
  deb=$(ls "$folder"/networkstackgate_*_"$arch".deb)
  library_deb=$(ls "$folder"/libnsgdevpath1_*_"$arch".deb)
  dev_deb=$(ls "$folder"/libnsgdevpath-dev_*_"$arch".deb)
  version=$(dpkg-deb -f "$deb" Version)
  local multiarch package
  multiarch=$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
  for package in "$deb" "$library_deb" "$dev_deb"; do
    [[ $(dpkg-deb -f "$package" Architecture) == "$arch" ]] || fail "$package is not for $arch"
    # lintian warns that it runs as root (CI does); errors fail the check.
    lintian --fail-on error "$package" >"$work/lintian.log" 2>&1 ||
      { cat "$work/lintian.log"; fail "lintian finds errors in $package"; }
    grep -E '^[EW]: ' "$work/lintian.log" || true
  done
  # The tools' shared libraries, as dpkg-shlibdeps found their packages.
  local needed
  for needed in libblkid1 libc6 'libstdc\+\+6'; do
    expect "$arch package Depends" "(^|, )$needed \\(>= " "$(dpkg-deb -f "$deb" Depends)"
  done
  expect "$arch development package Depends" "^libnsgdevpath1 \(= $version\)\$" \
    "$(dpkg-deb -f "$dev_deb" Depends)"
  ! dpkg-deb -c "$deb" | grep -E 'Probe|\.so' || fail "the $arch runtime package holds a test image or the library"
  [[ $(dpkg-deb -c "$library_deb" | awk '{print $6}' | grep -Ev '/$|^\./usr/share/doc/') == \
    "./usr/lib/$multiarch/libnsgdevpath.so.1"$'\n'"./usr/lib/$multiarch/libnsgdevpath.so.1.0.0" ]] ||
    fail "the $arch library package holds more or less than usr/lib/$multiarch/libnsgdevpath.so.1:"$'\n'"$(dpkg-deb -c "$library_deb")"
  local image
  for image in NetworkStackGate.efi NetworkStackGate-aa64.efi; do
    expect "$arch EFI images" "^\./usr/lib/networkstackgate/$image\$" "$(dpkg-deb -c "$deb" | awk '{print $6}')"
  done
  # Every path, with the multiarch folder's name made the same for every
  # architecture: the packages of each architecture must hold the same.
  for package in "$deb" "$library_deb" "$dev_deb"; do
    dpkg-deb -c "$package" | awk '{print $6}' | sed "s|/$multiarch/|/MULTIARCH/|"
  done >"$work/files-$arch"
  rm -rf "$work/root-$arch"
  for package in "$deb" "$library_deb" "$dev_deb"; do
    dpkg-deb -x "$package" "$work/root-$arch"
  done
  # Every program and library in them is built for ARCH's machine.
  local machine file elves=0
  machine=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)
  while IFS= read -r -d '' file; do
    [[ $(file -b "$file") == ELF* ]] || continue
    elves=$((elves + 1))
    expect "$arch machine of ${file#"$work/"}" "Machine: +${elf_machines[$machine]}\$" \
      "$(readelf -h "$file")"
  done < <(find "$work/root-$arch" -type f -print0)
  ((elves == 3)) || fail "the $arch packages hold $elves programs and libraries, not devpath, gate-run and the library"
}
# readelf's machine names, by Debian's GNU CPU name.
declare -A elf_machines=([x86_64]="Advanced Micro Devices X86-64" [aarch64]=AArch64)

echo "== package"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset deb >"$work/package.log" ||
  { cat "$work/package.log"; fail "cmake --workflow --preset deb failed"; }
check_debs amd64 build/release
cmake --install build/release --prefix "$work/prefix" >/dev/null

# check_tree NAME PREFIX: everything used from PREFIX alone.
check_tree() {
  local name=$1 prefix=$2
  echo "== $name: $prefix"
  local bin=$prefix/bin
  local libdir
  libdir=$(dirname "$(find "$prefix" -name libnsgdevpath.so.1 -print -quit)")
  [[ -f $libdir/libnsgdevpath.so.1 ]] || fail "$name: no libnsgdevpath.so.1"

  expect "$name devpath --version" "^devpath $version\$" "$("$bin/devpath" --version)"
  expect "$name gate-run --version" "^gate-run $version\$" "$("$bin/gate-run" --version)"
  local hex
  hex=$("$bin/devpath" from-text 'PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)')
  expect "$name from-text" '^02010C00D041030A0000000001010600021F03120A000000FFFF00007FFF0400$' "$hex"
  expect "$name to-text" '^PciRoot\(0x0\)/Pci\(0x1F,0x2\)/Sata\(0x0,0xFFFF,0x0\)$' "$("$bin/devpath" to-text "$hex")"

  # gate-run runs the image of this tree, found from its own folder.
  local report
  report=$("$bin/gate-run" --json)
  expect "$name gate-run image" "\"image\": *\"$prefix/lib/networkstackgate/NetworkStackGate.efi\"" "$report"
  expect "$name gate-run status" '^  "status_name": *"EFI_SUCCESS"' "$report"
  expect "$name gate-run installed" '"installed": *true' "$report"

  local page
  for page in devpath gate-run; do
    local text
    text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>&1)
    for section in NAME SYNOPSIS OPTIONS 'EXIT STATUS' FILES EXAMPLES; do
      expect "$name man $page" "^$section\$" "$text"
    done
  done

  local completions=$prefix/share/bash-completion/completions
  local offered
  offered=$(bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/devpath"; source "$1/gate-run"
    complete_line() { COMP_LINE=$1; COMP_WORDS=($1); [[ $1 == *" " ]] && COMP_WORDS+=("");
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMP_POINT=${#COMP_LINE}; COMPREPLY=();
      $2; echo "${COMPREPLY[*]}"; }
    complete_line "devpath " _devpath
    complete_line "gate-run --" _gate_run' _ "$completions")
  expect "$name devpath completion" '^to-text node-to-text from-text node-from-text load-option boot-entries' \
    "$(sed -n 1p <<<"$offered")"
  expect "$name gate-run completion" '--image --var --var-file --no-var --efivarfs --json' \
    "$(sed -n 2p <<<"$offered")"

  # The example against this tree, through pkg-config and through CMake.
  local out
  PKG_CONFIG_PATH=$libdir/pkgconfig
  export PKG_CONFIG_PATH
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Wextra -Werror examples/devpath-example.c $(pkg-config --cflags --libs nsgdevpath) \
    -o "$work/$name-example-pc"
  # The header also compiles as C++.
  # shellcheck disable=SC2046
  c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only $(pkg-config --cflags nsgdevpath) -x c++ - \
    <<<'#include <nsg/devpath.h>
#include <nsg/devpath_hardware.h>
int main() { return nsgdp_version_major() == NSGDP_VERSION_MAJOR ? 0 : 1; }' ||
    fail "$name: nsg/devpath.h does not compile as C++"
  unset PKG_CONFIG_PATH
  cmake -S examples -B "$work/$name-example-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/$name-example-cmake" >/dev/null
  for example in "$work/$name-example-pc" "$work/$name-example-cmake/devpath-example"; do
    out=$(LD_LIBRARY_PATH=$libdir "$example" 02010C00D041030A0000000001010600021F7FFF0400)
    expect "$name example $example" "^libnsgdevpath $version\$" "$(sed -n 1p <<<"$out")"
    expect "$name example $example" '^text: PciRoot\(0x0\)/Pci\(0x1F,0x2\)$' "$(sed -n 2p <<<"$out")"
    expect "$name example $example" '^back: 02010C00D041030A0000000001010600021F7FFF0400$' "$(sed -n 3p <<<"$out")"
    # The library it ran with is this tree's.
    expect "$name example $example" "$libdir/libnsgdevpath.so.1" "$(LD_LIBRARY_PATH=$libdir ldd "$example")"
  done

  check_exports "$name" "$libdir/libnsgdevpath.so.1" "$prefix/include"
}

# check_exports NAME LIBRARY INCLUDEDIR: LIBRARY exports exactly the
# functions the headers in INCLUDEDIR declare; the test build's
# allocation-failure hook (nsg/devpath-testing.h) is neither exported nor
# installed.
check_exports() {
  local name=$1 library=$2 include=$3
  local exported declared
  exported=$(nm -D --defined-only "$library" | awk '$2 == "T" {sub(/@.*/, "", $3); print $3}' | sort)
  declared=$(grep -Eoh 'nsgdp_[a-z0-9_]+\(' "$include"/nsg/devpath.h "$include"/nsg/devpath_hardware.h | tr -d '(' | sort -u)
  ! grep -q nsgdp_fail_allocation_after <<<"$exported" || fail "$name: the test hook is exported"
  [[ ! -e $include/nsg/devpath-testing.h ]] || fail "$name: the test header is installed"
  [[ $exported == "$declared" ]] || fail "$name: exported symbols differ from the header:"$'\n'"$(diff <(echo "$declared") <(echo "$exported"))"
  ! nm -D --defined-only "$library" | awk '{print $NF}' | grep -Ev '^(nsgdp_[a-z0-9_]+@@NSGDEVPATH_1|NSGDEVPATH_1)$' ||
    fail "$name: the library exports more than its interface"
}

check_tree install "$work/prefix"
check_tree deb "$work/root-amd64/usr"
amd64_deb=$deb
arm64_deb=

# The same three packages for arm64, cross-built (the toolchain file of
# cmake/toolchains) with the EFI images of the amd64 build above; they hold
# the same files and export the same interface, and the runtime package is
# used on AArch64 Linux under U-Boot: unpacked with what it depends on into
# the guest's root (tests/firmware/RunGuestCase.py --installed).
skip_or_fail() {
  [[ ${CI:-} != true ]] || fail "$*"
  echo "check-package: SKIPPED: $*" >&2
}
if ! command -v aarch64-linux-gnu-g++ >/dev/null; then
  skip_or_fail "no arm64 packages: aarch64-linux-gnu-g++ not found (apt package g++-aarch64-linux-gnu)"
else
  began=$SECONDS
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset deb-arm64 >"$work/package-arm64.log" ||
    { cat "$work/package-arm64.log"; fail "cmake --workflow --preset deb-arm64 failed"; }
  echo "== arm64 packages built in $((SECONDS - began)) s"
  check_debs arm64 build/release-arm64
  arm64_deb=$deb
  diff -u "$work/files-amd64" "$work/files-arm64" ||
    fail "the arm64 packages do not hold the files the amd64 ones hold"
  check_exports arm64 "$work/root-arm64/usr/lib/aarch64-linux-gnu/libnsgdevpath.so.1" "$work/root-arm64/usr/include"
  began=$SECONDS
  set +e
  python3 tests/firmware/RunGuestCase.py --arch aa64 --installed "$deb" \
    --cache build/default/tests/firmware/guest-packages --work "$work/guest" --timeout 100 \
    >"$work/guest.log" 2>&1
  status=$?
  set -e
  grep -E '^(VERDICT|  FAIL|  boot)' "$work/guest.log" || true
  case $status in
    0) echo "== arm64 package used in the AArch64 guest in $((SECONDS - began)) s" ;;
    77) skip_or_fail "the arm64 package was not used in the AArch64 guest: $(cat "$work/guest.log")" ;;
    *) cat "$work/guest.log"; fail "the arm64 package fails in the AArch64 guest" ;;
  esac
fi
echo "== packaging checks passed ($amd64_deb${arm64_deb:+ and $arm64_deb})"
