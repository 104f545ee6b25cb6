#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one fuzz target for a number of seconds: fuzz/run.sh TARGET SECONDS
# [libFuzzer options...]. TARGET is the name without its fuzz_ prefix
# (node_from_text, path_from_text, path_to_text, format, numeric_text,
# image_loader, boot_entries, c_api). Builds the fuzz preset and the seeds first
# unless NSG_FUZZ_NO_BUILD is set. New inputs go to
# build/fuzz/fuzz-data/work/TARGET; crashes to build/fuzz/fuzz-data/crashes.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/fuzz
DATA=$BUILD/fuzz-data
BIN=$BUILD/fuzz/targets/fuzz_$TARGET

if [ -z "${NSG_FUZZ_NO_BUILD:-}" ]; then
  "$ROOT/fuzz/build.sh"
fi
if [ ! -x "$BIN" ]; then
  echo "$0: no fuzz target $TARGET ($BIN)" >&2
  exit 2
fi

. "$ROOT/fuzz/targets.sh"
DICT=$(fuzz_dict "$TARGET")

mkdir -p "$DATA/work/$TARGET" "$DATA/crashes/$TARGET"
# shellcheck disable=SC2046
set -- -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 $(fuzz_options "$TARGET") \
  -artifact_prefix="$DATA/crashes/$TARGET/" "$@"
if [ -n "$DICT" ]; then
  set -- -dict="$DICT" "$@"
fi
exec "$BIN" "$@" "$DATA/work/$TARGET" "$DATA/seeds/$TARGET"
