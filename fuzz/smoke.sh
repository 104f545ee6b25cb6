#!/bin/sh
# SPDX-License-Identifier: MIT
# The fuzz smoke: builds the fuzz preset (fuzz/build.sh), then runs every
# target for a fixed number of executions (NSG_FUZZ_SMOKE_RUNS, default
# 20000) starting from its seed corpus. Exits non-zero when any target
# crashes, leaks, trips a sanitizer or breaks one of its checks.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/fuzz
DATA=$BUILD/fuzz-data
RUNS=${NSG_FUZZ_SMOKE_RUNS:-20000}
. "$ROOT/fuzz/targets.sh"

"$ROOT/fuzz/build.sh" || exit 1

FAILED=
for T in $FUZZ_TARGETS; do
  WORK=$DATA/smoke/$T
  rm -rf "$WORK"
  mkdir -p "$WORK" "$DATA/crashes/$T"
  DICT=$(fuzz_dict "$T")
  if [ -n "$DICT" ]; then DICT=-dict=$DICT; fi
  START=$(date +%s)
  # shellcheck disable=SC2086
  if "$BUILD/fuzz/targets/fuzz_$T" -runs="$RUNS" -seed=1 $(fuzz_options "$T") $DICT \
      -artifact_prefix="$DATA/crashes/$T/" "$WORK" "$DATA/seeds/$T" >"$WORK.log" 2>&1; then
    STATUS=ok
  else
    STATUS=FAILED
    FAILED="$FAILED $T"
  fi
  COV=$(grep -o 'cov: [0-9]*' "$WORK.log" | tail -n 1)
  echo "fuzz_$T: $STATUS, $RUNS runs, $COV, $(($(date +%s) - START)) s (log $WORK.log)"
done
if [ -n "$FAILED" ]; then
  echo "fuzz smoke failed:$FAILED" >&2
  exit 1
fi
echo "fuzz smoke passed"
