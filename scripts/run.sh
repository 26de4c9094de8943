#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program and starts it in the current
# folder (where it keeps its state file WXYZ.TXT).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake --preset default -S "$root" >/dev/null
cmake --build "$root/build/default" --target formkeeper -j "$(nproc)"
exe="$root/build/default/src/app/formkeeper"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<MSG
formkeeper is built ($exe), but this session has no display to show its window.
Run it under a virtual X server instead:
  xvfb-run -a -s "-screen 0 1024x768x24" $exe
or from a desktop session: $exe
MSG
  exit 2
fi
exec "$exe" "$@"
