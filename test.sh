#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that every source file carries its licence line, then configures,
# builds and runs every test twice: in the normal build and under
# AddressSanitizer + UndefinedBehaviorSanitizer; then the packaging checks (a
# host-only build, the .deb and the installed files, .ci/check-package.sh)
# and the fuzz smoke (every libFuzzer target for a fixed number of
# executions on its seed corpus).
# Stops at the first failure. NSG_JOBS sets the parallelism (default: the
# number of processors).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${NSG_JOBS:-$(nproc)}
echo "== licence lines"
.ci/check-spdx.sh
for preset in default sanitize; do
  echo "== $preset: configure, build, test"
  cmake --preset "$preset"
  cmake --build --preset "$preset" --parallel "$jobs"
  ctest --preset "$preset" --parallel "$jobs"
done
echo "== packaging"
NSG_JOBS=$jobs .ci/check-package.sh
echo "== fuzz smoke"
NSG_FUZZ_JOBS=$jobs fuzz/smoke.sh
