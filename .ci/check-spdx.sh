#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a tracked source file lacks its SPDX licence line in its first
# three lines (after a #! line, if any).
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r f; do
  if ! head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "check-spdx: $f has no SPDX-License-Identifier line" >&2
    missing=1
  fi
done < <(git ls-files '*.cpp' '*.h' '*.c' '*.h.in' '*.py' '*.sh' '*.cmake' '*.bash' '*.pc.in' \
  '*.cmake.in' '*.map' 'CMakeLists.txt' '*/CMakeLists.txt' '.ci/run')
exit "$missing"
