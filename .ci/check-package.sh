#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Packaging checks, run by test.sh:
#  1. a host-only build (no tests, no EFI images) with GoogleTest, Google
#     Benchmark and every program in the system's bin folders (clang,
#     lld-link) hidden from CMake builds devpath, gate-run and the library;
#  2. the README's package command builds the three .debs (the tools and
#     images, the library, its development files); lintian finds no error in
#     any, the runtime package holds no test image and the library no more
#     than the library; an install into a temporary prefix, and the .debs
#     unpacked into a temporary root, are each used from their own files
#     alone: the tools (gate-run finding its installed image), the manual
#     pages, the bash completions, the example built with pkg-config and with
#     CMake, and the library's exported symbols.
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

echo "== package"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset deb >"$work/package.log" ||
  { cat "$work/package.log"; fail "cmake --workflow --preset deb failed"; }
deb=$(ls build/release/networkstackgate_*_amd64.deb)
library_deb=$(ls build/release/libnsgdevpath1_*_amd64.deb)
dev_deb=$(ls build/release/libnsgdevpath-dev_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
expect "package Depends" 'libc6' "$(dpkg-deb -f "$deb" Depends)"
expect "development package Depends" "^libnsgdevpath1 \(= $version\)\$" "$(dpkg-deb -f "$dev_deb" Depends)"
for package in "$deb" "$library_deb" "$dev_deb"; do
  # lintian warns that it runs as root (CI does); errors fail the check.
  lintian --fail-on error "$package" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log"; fail "lintian finds errors in $package"; }
  grep -E '^[EW]: ' "$work/lintian.log" || true
done
! dpkg-deb -c "$deb" | grep -E 'Probe|\.so' || fail "the runtime package holds a test image or the library"
expect "library package" '^\./usr/lib/[^/]+/libnsgdevpath\.so\.1(\.[0-9.]+)?$' \
  "$(dpkg-deb -c "$library_deb" | awk '{print $6}' | grep -Ev '/$|^\./usr/share/doc/')"
expect "EFI images" '^\./usr/lib/networkstackgate/NetworkStackGate\.efi$' \
  "$(dpkg-deb -c "$deb" | awk '{print $6}')"

cmake --install build/release --prefix "$work/prefix" >/dev/null
for package in "$deb" "$library_deb" "$dev_deb"; do
  dpkg-deb -x "$package" "$work/root"
done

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

  # Exported: exactly the functions the headers declare; the test build's
  # allocation-failure hook (nsg/devpath-testing.h) is neither exported nor
  # installed.
  local exported declared
  exported=$(nm -D --defined-only "$libdir/libnsgdevpath.so.1" | awk '$2 == "T" {sub(/@.*/, "", $3); print $3}' | sort)
  declared=$(grep -Eoh 'nsgdp_[a-z0-9_]+\(' "$prefix"/include/nsg/devpath.h "$prefix"/include/nsg/devpath_hardware.h | tr -d '(' | sort -u)
  ! grep -q nsgdp_fail_allocation_after <<<"$exported" || fail "$name: the test hook is exported"
  [[ ! -e $prefix/include/nsg/devpath-testing.h ]] || fail "$name: the test header is installed"
  [[ $exported == "$declared" ]] || fail "$name: exported symbols differ from the header:"$'\n'"$(diff <(echo "$declared") <(echo "$exported"))"
  ! nm -D --defined-only "$libdir/libnsgdevpath.so.1" | awk '{print $NF}' | grep -Ev '^(nsgdp_[a-z0-9_]+@@NSGDEVPATH_1|NSGDEVPATH_1)$' ||
    fail "$name: the library exports more than its interface"
}

check_tree install "$work/prefix"
check_tree deb "$work/root/usr"
echo "== packaging checks passed ($deb)"
