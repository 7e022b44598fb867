#!/usr/bin/env bash
# Starts the stand-alone application and waits for its window to appear on an X display.
# Usage: standalone_window.sh <stand-alone executable>
# Always on a private Xvfb on a display it picks itself: tests run in parallel, and another test's
# windows on a shared display would get in the way.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""

cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# A home of its own, so the application's settings file does not touch the user's.
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= "$app" >"$work/app.log" 2>&1 &
app_pid=$!
disown "$app_pid"  # no job-control notice when it is killed at the end

for _ in $(seq 1 300); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "the application ended before showing its window"
        cat "$work/app.log"
        exit 1
    fi
    if xdotool search --onlyvisible --pid "$app_pid" --name '^Vardello$' >/dev/null 2>&1; then
        echo "window found on $DISPLAY"
        exit 0
    fi
    sleep 0.1
done
echo "no window named Vardello within 30 s"
cat "$work/app.log"
exit 1
