#!/usr/bin/env bash
# The Windows stage of the tests: cross-builds the 64-bit Windows module, the Windows lvhost and
# the unit tests (scripts/build-windows.sh), then runs under Wine, headless, in a private prefix
# inside the build tree:
#   - the unit tests, through CMake's cross-compiling emulator;
#   - the Windows lvhost on the Windows module against the Linux lvhost and module (identity,
#     renders, saved states) and the module file as MinGW's binutils read it (tests/windows).
#
#   bash scripts/run-windows.sh
#
# LV_WINE_SCREENSHOT=1 also saves an editor screenshot under Wine and Xvfb beside the Linux one.
# The Linux build folder (build, or LV_LINUX_BUILD_DIR) is reused when it is there.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath -m "${LV_WINDOWS_BUILD_DIR:-build-windows}")
linux_build=$(realpath -m "${LV_LINUX_BUILD_DIR:-build}")
jobs=${LV_JOBS:-$(nproc)}

# Unit tests that cannot pass under Wine (see README.md, "The Windows module").
wine_excluded='^(EditorFrameTest\.ClosingBeforeThePullStopsIt|EditorGoldenTest\.EveryStateMatchesItsPicture)$'

started=$(date +%s)
bash scripts/build-windows.sh
[ -f "$linux_build/CMakeCache.txt" ] || cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$linux_build" -j "$jobs" --target lvhost LurrenVimbo_VST3
cmake -S tests/windows -B "$build/checks" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLV_LINUX_HOST="$linux_build/host/lvhost_artefacts/Release/lvhost" \
      -DLV_LINUX_BUNDLE="$linux_build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3" \
      -DLV_WINDOWS_HOST="$build/host/lvhost_artefacts/Release/lvhost.exe" \
      -DLV_WINDOWS_BUNDLE="$build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3" \
      -DLV_WINEPREFIX="$build/wine" >/dev/null
cmake --build "$build/checks" -j "$jobs"
built=$(date +%s)

# Wine links the prefix's Documents, Desktop and the like to HOME, so HOME moves into the build
# tree too: nothing the tests write reaches the real user's folders.
export WINEPREFIX=$build/wine HOME=$build/wine-home WINEDEBUG=-all
mkdir -p "$HOME"
documents=$WINEPREFIX/drive_c/users/$(id -un)/Documents
if [ -e "$WINEPREFIX/system.reg" ] && [ "$(readlink "$documents" || true)" != "$HOME" ]; then
  rm -rf "$WINEPREFIX"
fi
[ -e "$WINEPREFIX/system.reg" ] || wineboot -i 2>/dev/null
trap 'wineserver -k 2>/dev/null || true' EXIT

echo "== Windows unit tests under Wine"
# A Wine process now and then dies while starting under load, before the test runs; a second
# try tells that apart from a failing test.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" -E "$wine_excluded" --repeat until-pass:2

echo "== Windows module against the Linux one"
ctest --test-dir "$build/checks" --output-on-failure --no-tests=error -j "$jobs"
echo "largest difference between the Windows and Linux renders: $(cat "$build/checks/work/largest-render-difference.txt")"

# The editor under Wine on a virtual display, beside the Linux one. Not part of the default run:
# Wine's DXGI now and then fails in a fresh prefix, and JUCE does not check for it.
if [ "${LV_WINE_SCREENSHOT:-0}" = 1 ]; then
  echo "== Editor screenshots (Windows under Wine, Linux)"
  mkdir -p "$build/shots"
  state=$build/checks/work/render-0.lurren
  timeout 60 scripts/with-xvfb.sh wine "$build/host/lvhost_artefacts/Release/lvhost.exe" screenshot \
    "$build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3" --state "$state" --after-ms 1500 --out "$build/shots/windows.png" \
    || echo "the Windows screenshot failed (see above)"
  scripts/with-xvfb.sh "$linux_build/host/lvhost_artefacts/Release/lvhost" screenshot \
    "$linux_build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3" --state "$state" --after-ms 1500 --out "$build/shots/linux.png"
fi

finished=$(date +%s)
echo "Windows stage: build $((built - started)) s, tests $((finished - built)) s"
