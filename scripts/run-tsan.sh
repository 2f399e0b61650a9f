#!/usr/bin/env bash
# Builds the concurrency stress test in its own ThreadSanitizer build and runs it.
#   LV_JOBS         build parallelism (default: all cores)
#   LV_TSAN_BUILD   build directory (default build-tsan in the project root)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LV_TSAN_BUILD:-$root/build-tsan}"
jobs="${LV_JOBS:-$(nproc)}"

mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_TSAN=ON > "$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target lv_stress_tests -j "$jobs"

export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 history_size=4}"
"$build/tests/stress/lv_stress_tests"
echo "stress test under ThreadSanitizer: no data race reported"
