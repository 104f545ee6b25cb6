#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (Release, in their own build directory) and runs them
# all: base routines against glibc and libuuid, the format engine against
# snprintf/swprintf and {fmt}, device path text against libefivar. Writes the
# results under the build directory, prints the ratio tables with their
# goals, plots the per-kind times and reports the image sizes (the probe's by
# library) and the gate's stack depth.
#
#   bench/run.sh [--update-plot] [--counts]
#
#   --update-plot  also copy the plot to bench/devicepath-per-kind.png
#   --counts       also count instructions under callgrind (slow)
#
# Environment: BENCH_BUILD_DIR (default build/bench), BENCH_REPETITIONS (5),
# BENCH_MIN_TIME (seconds per repetition, 0.05), BENCH_CPU (pin the runs to
# this CPU with taskset), BENCH_PYTHON (the python3 with matplotlib,
# default /usr/bin/python3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}
out=$build/results
reps=${BENCH_REPETITIONS:-5}
min_time=${BENCH_MIN_TIME:-0.05}
python=${BENCH_PYTHON:-/usr/bin/python3}
update_plot=false
counts=false
for arg in "$@"; do
  case $arg in
  --update-plot) update_plot=true ;;
  --counts) counts=true ;;
  *)
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
  esac
done

pin=()
if [[ -n ${BENCH_CPU:-} ]]; then pin=(taskset -c "$BENCH_CPU"); fi

echo "== build ($build)"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNSG_BENCH=ON >"$build/configure.log" 2>&1 ||
  {
    cat "$build/configure.log"
    exit 1
  }
grep -q 'libefivar not found' "$build/configure.log" &&
  echo "note: libefivar-dev is not installed; the device path peer is left out"
if ! cmake --build "$build" --target base_bench print_bench print_counts devicepath_bench devicepath_counts \
  gate_stack_depth NetworkStackGateImage NetworkStackGateImageAa64 DevicePathProbeImage \
  DevicePathProbeImageAa64 >"$build/build.log" 2>&1; then
  cat "$build/build.log"
  exit 1
fi
grep 'EFI image' "$build/build.log" || true
mkdir -p "$out"

common=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true
  --benchmark_min_time="$min_time" --benchmark_enable_random_interleaving=true
  --benchmark_out_format=json)

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) CPUs online"
  echo "kernel: $(uname -r)"
  echo "host compiler: $(c++ --version | head -1)"
  echo "image compiler: $(clang++ --version | head -1)"
  echo "repetitions: $reps x ${min_time}s, medians${BENCH_CPU:+, pinned to CPU $BENCH_CPU}"
} | tee "$out/machine.txt"

echo
echo "== base routines (ours / glibc or libuuid; median ns)"
"${pin[@]}" "$build/bench/base/base_bench" "${common[@]}" --benchmark_out="$out/base.json" \
  >"$out/base.txt" 2>&1
"$python" "$root/bench/base/ratios.py" "$out/base.json" | tee "$out/base-ratios.txt"

echo
echo "== format engine (FormatVariadic / snprintf or swprintf, and / {fmt} format_to_n; median ns)"
"${pin[@]}" "$build/bench/print/print_bench" "${common[@]}" --benchmark_out="$out/print.json" \
  >"$out/print.txt" 2>&1
sed -n '/^case .*goal$/,$p' "$out/print.txt" | tee "$out/print-ratios.txt"
# The format cases' instruction counts take a second: always counted, for
# the count-then-write goal here and the table under --counts.
rm -rf "$out/callgrind-print" && mkdir -p "$out/callgrind-print"
if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$out/callgrind-print/counts.%p" \
    "$build/bench/print/print_counts" 1000 >"$out/callgrind-print/log.txt" 2>/dev/null
  "$python" "$root/bench/print/count_write_goal.py" "$out/print.json" \
    "$out/callgrind-print/log.txt" "$out"/callgrind-print/counts.*.* | tee "$out/print-goal.txt"
else
  echo "count-then-write goal skipped: no valgrind (Debian: apt-get install valgrind)"
fi

echo
echo "== device path text (ours / libefivar; median ns)"
"${pin[@]}" "$build/bench/devicepath/devicepath_bench" "${common[@]}" \
  --benchmark_out="$out/devicepath.json" --nsg_csv="$out/devicepath.csv" \
  >"$out/devicepath.txt" 2>&1
sed -n '/^== whole paths/,$p' "$out/devicepath.txt" | tee "$out/devicepath-ratios.txt"

echo
echo "== plot"
if "$python" -c 'import matplotlib' 2>/dev/null; then
  "$python" "$root/bench/plot.py" "$out/devicepath.csv" "$out/devicepath-per-kind.png"
  if $update_plot; then cp "$out/devicepath-per-kind.png" "$root/bench/devicepath-per-kind.png"; fi
else
  echo "skipped: $python has no matplotlib (Debian: apt-get install python3-matplotlib)"
fi

if $counts; then
  echo
  echo "== instruction counts (callgrind)"
  rm -rf "$out/callgrind" && mkdir -p "$out/callgrind"
  valgrind --tool=callgrind --collect-atstart=no \
    --callgrind-out-file="$out/callgrind/counts.%p" \
    "$build/bench/devicepath/devicepath_counts" "" 5 >"$out/callgrind/log.txt" 2>/dev/null
  "$python" "$root/bench/devicepath/callgrind_table.py" "$out/callgrind/log.txt" \
    "$out"/callgrind/counts.*.* --csv "$out/callgrind.csv" | tee "$out/callgrind.txt"
  echo
  echo "== format engine instruction counts (callgrind, 1000 calls a side)"
  "$python" "$root/bench/print/counts_table.py" "$out/callgrind-print/log.txt" \
    "$out"/callgrind-print/counts.*.* | tee "$out/print-callgrind.txt"
fi

echo
echo "== image sizes (bytes)"
for image in NetworkStackGate.efi NetworkStackGate-aa64.efi DevicePathProbe.efi \
  DevicePathProbe-aa64.efi; do
  printf '%-28s %7d\n' "$image" "$(stat -c %s "$build/$image")"
done | tee "$out/image-sizes.txt"
if command -v llvm-objdump >/dev/null; then
  for image in NetworkStackGate.efi DevicePathProbe.efi; do
    echo "$image sections:"
    llvm-objdump -h "$build/$image" | while read -r index name size _; do
      if [[ $index =~ ^[0-9]+$ ]]; then printf '  %-8s %6d\n' "$name" "$((16#$size))"; fi
    done
  done | tee -a "$out/image-sizes.txt"
fi
echo
echo "== probe image bytes by library (from the link maps; the probe's own code and test texts apart)"
for image in DevicePathProbe DevicePathProbe-aa64; do
  objects=$build/tests/probe/DevicePathProbeImage.objs
  if [[ $image == *-aa64 ]]; then objects=$build/tests/probe/DevicePathProbeImageAa64.objs; fi
  "$python" "$root/bench/image_bytes.py" "$build/$image.efi" "$objects" --file tests/probe
done | tee "$out/image-bytes.txt"

echo
echo "== gate stack depth (host loader)"
"$build/bench/devicepath/gate_stack_depth" "$build/NetworkStackGate.efi" | tee "$out/gate-stack.txt"

echo
echo "results in $out"
