#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures and builds the fuzz preset's targets, the seed generator and the
# EFI images the loader seeds come from, then writes the seed corpora and the
# keyword dictionary to build/fuzz/fuzz-data.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/fuzz
JOBS=${NSG_FUZZ_JOBS:-2}
. "$ROOT/fuzz/targets.sh"
TARGETS=
for T in $FUZZ_TARGETS; do TARGETS="$TARGETS fuzz_$T"; done

cd "$ROOT"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake --preset fuzz >/dev/null
fi
# shellcheck disable=SC2086
ninja -C "$BUILD" -j"$JOBS" $TARGETS fuzz_make_seeds NetworkStackGateImage RelocationProbeImage

rm -rf "$BUILD/fuzz-data/seeds"
"$BUILD/fuzz/seeds/fuzz_make_seeds" "$BUILD/fuzz-data" \
  "$BUILD/NetworkStackGate.efi" "$BUILD/tests/RelocationProbe.efi"
