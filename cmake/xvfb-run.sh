#!/usr/bin/env bash
# Runs a command with a private X server: cmake/xvfb-run.sh command [args...]
# Wine needs a display to create windows, so the tests of the Win32 windows
# run through this (before cmake/wine-run.sh). Xvfb picks a free display and
# reports it (-displayfd), so parallel tests never share one; it is stopped
# when the command ends. Without Xvfb the command runs without a display
# (listing the tests still works; the tests skip themselves). The exit code
# is the command's.
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$ready"' EXIT

for _ in $(seq 200); do
  [[ -s $ready ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$ready")
if [[ -z $display ]]; then
  echo "xvfb-run: Xvfb did not start" >&2
  exit 1
fi

DISPLAY=":$display" "$@"
