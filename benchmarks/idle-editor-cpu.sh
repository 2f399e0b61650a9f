#!/usr/bin/env bash
# CPU share of one core that an open, idle editor costs, tier by tier: the CPU time of
# `lvhost screenshot` held open 10.5 s, less a 0.5 s run, over 10 s. The figure covers the whole
# process tree under the virtual display, the X server's share of each frame's upload included.
# --scale S opens the editor as a host on a display scaled by S does (1.5 for 150 %). --play
# plays the test signal through the instance meanwhile, on an audio thread paced in real time;
# that thread's own CPU time is left out, so the figure is still the editor's.
#
#   benchmarks/idle-editor-cpu.sh [--scale S] [--play] [BUILD_DIR]      (default: 1, idle, build)
set -euo pipefail
cd "$(dirname "$0")/.."

scale=1
play=()
while [ $# -gt 0 ]; do
  case "$1" in
    --scale)
      [ $# -ge 2 ] || { echo "$0: --scale needs a factor" >&2; exit 2; }
      scale=$2
      shift 2 ;;
    --play)
      play=(--play)
      shift ;;
    *) break ;;
  esac
done
build=${1:-build}
host="$build/host/lvhost_artefacts/Release/lvhost"
bundle="$build/LurrenVimbo_artefacts/Release/VST3/LurrenVimbo.vst3"
[ -x "$host" ] && [ -d "$bundle" ] || { echo "$0: build $build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of user plus system CPU of one screenshot run, less the audio thread's own.
cpu_of() {
  /usr/bin/time -f "%U %S" -o "$work/time" scripts/with-xvfb.sh "$host" screenshot "$bundle" \
    --state "$1" --out "$work/shot.png" --after-ms "$2" --scale "$scale" "${play[@]}" >"$work/printed"
  audio=$(awk '/^audio thread CPU:/ { print $4 }' "$work/printed")
  awk -v a="${audio:-0}" '{ print $1 + $2 - a }' "$work/time"
}

for tier in 0 1 2 3; do
  state="$work/tier$tier.lurren"
  cat >"$state" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<LurrenVimbo>
  <PARAM id="mix" value="70.0"/>
  <SLOTS pull="$tier" glock="0">
    <SLOT type="1" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
    <SLOT type="6" p0="0.5" p1="0.5" p2="0.5" locked="1"/>
    <SLOT type="10" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
    <SLOT type="14" p0="0.5" p1="0.5" p2="0.5" locked="0"/>
  </SLOTS>
</LurrenVimbo>
XML
  short=$(cpu_of "$state" 500)
  long=$(cpu_of "$state" 10500)
  awk -v t="$tier" -v k="$scale" -v p="${play:+, playing}" -v s="$short" -v l="$long" \
    'BEGIN { printf "tier %d at %g %%%s: %.2f s - %.2f s over 10 s = %.1f %% of one core\n", t, k * 100, p, l, s, (l - s) * 10 }'
done
