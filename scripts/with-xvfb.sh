#!/usr/bin/env bash
# Runs a command on a private virtual X display and stops the display afterwards.
#
#   scripts/with-xvfb.sh COMMAND [ARGS...]
#
# JUCE uses the window-manager atoms without creating them, and with no window manager running
# a console program then dies of an X BadAtom error; interning them on the root window first
# avoids that. -noreset keeps them alive after the first client disconnects.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

command -v Xvfb >/dev/null || { echo "$0: Xvfb not found (install xvfb)" >&2; exit 2; }
command -v xprop >/dev/null || { echo "$0: xprop not found (install x11-utils)" >&2; exit 2; }

# Displays from :90 up, so that a program started elsewhere without DISPLAY (JUCE then tries :0)
# never lands on this short-lived server; a number taken meanwhile just moves on to the next.
number_file=$(mktemp)
xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$number_file"
}
trap stop_xvfb EXIT

for n in $(seq 90 189); do
  [ -e "/tmp/.X$n-lock" ] && continue
  : >"$number_file"
  Xvfb ":$n" -displayfd 3 -screen 0 2560x1600x24 -noreset -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$number_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$number_file" ] && break
  stop_xvfb
  xvfb_pid=
done
[ -s "$number_file" ] || { echo "$0: Xvfb did not start on any display from :90 to :189" >&2; exit 2; }
display=":$(head -n 1 "$number_file")"

for atom in WM_PROTOCOLS WM_DELETE_WINDOW WM_TAKE_FOCUS WM_STATE WM_CHANGE_STATE \
            _NET_WM_PING _NET_WM_STATE _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL; do
  DISPLAY="$display" xprop -root -f "$atom" 32a -set "$atom" "$atom"
done

set +e
DISPLAY="$display" "$@"
status=$?
set -e
exit $status
