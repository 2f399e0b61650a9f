#!/usr/bin/env bash
# Builds the state fuzzer in its own clang build and runs it for a bounded time. Each input
# has 2 s: one that takes longer (a hang, or a wide tree built in the square of its width) is a
# finding, like a crash or a sanitizer report. Inputs reach 512 KiB, room for the wide seed.
#   LV_FUZZ_SECONDS  how long to fuzz (default 60)
#   LV_JOBS          build parallelism (default: all cores)
#   LV_FUZZ_BUILD    build directory (default build-fuzz in the project root)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LV_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${LV_FUZZ_SECONDS:-60}"
jobs="${LV_JOBS:-$(nproc)}"

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_FUZZ=ON > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target lv_state_fuzz -j "$jobs"

# New inputs go to a scratch corpus in the build directory; the committed seeds are only read.
work="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$artifacts"
log="$build/fuzz.log"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
"$build/tests/fuzz/lv_state_fuzz" \
    -max_total_time="$seconds" -max_len=524288 -timeout=2 -rss_limit_mb=4096 -print_final_stats=1 \
    -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$artifacts/" \
    "$work" "$root/tests/fuzz/corpus" > "$log" 2>&1 || status=$?

runs="$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n 1 || true)"
if [ "$status" -ne 0 ] || [ -z "$runs" ]; then
    tail -n 60 "$log"
    echo "state fuzzer FAILED (exit $status); inputs that broke it are in $artifacts"
    exit 1
fi

count="$(echo "$runs" | awk '{print $2}')"
time="$(echo "$runs" | awk '{print $5}')"
echo "state fuzzer: $count inputs run in $time s, no crash, no sanitizer report, no broken invariant"
