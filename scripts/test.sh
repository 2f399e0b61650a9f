#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain Release build through ctest (unit, real-time,
# host and benchmark smoke tests), the Windows module under Wine (scripts/run-windows.sh), the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the state fuzzer for
# about a minute and the ThreadSanitizer stress test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash scripts/setup.sh

echo "== Release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Windows module: MinGW-w64 cross build, tests under Wine"
bash scripts/run-windows.sh

echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLV_SANITIZE=ON
cmake --build build-asan --target lv_tests -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== State fuzzer (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
LV_FUZZ_SECONDS="${LV_FUZZ_SECONDS:-60}" bash scripts/run-fuzz.sh

echo "== Concurrency stress test under ThreadSanitizer"
bash scripts/run-tsan.sh

echo "all test stages passed"
