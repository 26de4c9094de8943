#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a cross-built Windows program under wine:
#   cmake/wine-run.sh PREFIX_DIR program.exe [args...]
# CTest calls it for every Windows test (it is the toolchain's cross-compiling
# emulator). The environment passes through unchanged (but for a missing
# DISPLAY: see the session below), so the locale (LC_ALL,
# else LC_CTYPE, else LANG) picks the ANSI code page the program sees:
# zh_TW.UTF-8 gives 950, en_US.UTF-8 and C.UTF-8 give 1252. That needs the
# locale installed (scripts/setup.sh generates those two): for a missing one
# wine looks at LC_ALL alone and, worse, cannot map non-ASCII file names.
# The exit code is the program's.
set -euo pipefail

if (($# < 2)); then
  echo "usage: $0 PREFIX_DIR program.exe [args...]" >&2
  exit 2
fi
prefix=$(realpath -m -- "$1")  # wine wants an absolute path
shift

wine=/usr/lib/wine/wine64
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}

# The first start sets the prefix up (several seconds). Parallel tests wait
# on a lock for the one that does it; the marker is written last, so a setup
# that was interrupted is run again (wineboot completes a partial prefix).
if [[ ! -e $prefix/.formkeeper-ready ]]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -e $prefix/.formkeeper-ready ]]; then
    log=$prefix.log
    # No Mono or Gecko: nothing here needs them, and their installers would
    # ask with a dialog box. A fixed locale keeps the prefix the same for all.
    # The wine server started here must not inherit the lock.
    if ! LC_ALL=C.UTF-8 WINEDLLOVERRIDES="mscoree=;mshtml=" \
         "$wine" wineboot --init >"$log" 2>&1 9>&-; then
      echo "wine-run: setting up the wine prefix $prefix failed:" >&2
      cat "$log" >&2
      exit 1
    fi
    touch "$prefix/.formkeeper-ready"
    # That session had no display; the next program starts a new one.
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 9>&- || true
  fi
  exec 9>&-
fi

# A test ends for CTest when the last process holding its output exits. The
# wine server and the system processes of a session (services.exe,
# explorer.exe, ...) outlive the program that started them by seconds, so a
# session is started here with their output elsewhere, and the program joins
# it. wineserver exits with 0 only when it started a new server.
#
# The session's desktop process (explorer.exe) draws on the X display it was
# started with, for as long as the session runs, and no program of the
# session can make a window once that display is gone. So without a display
# of the caller's (DISPLAY unset, as in CI) a new session gets an X server of
# its own (Xvfb, where installed) that lives as long as the session (and any
# server started as it ended, see below), and every program started here
# without a display uses it. The lock makes the programs that start with a
# new session wait until it is set up.
display_file=$prefix.display
exec 8>"$prefix.session.lock"
flock 8
if /usr/lib/wine/wineserver -p5 </dev/null >/dev/null 2>&1 8>&-; then
  rm -f "$display_file"
  if [[ -z ${DISPLAY:-} ]] && command -v Xvfb >/dev/null 2>&1; then
    ready=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
      3>"$ready" </dev/null >/dev/null 2>&1 8>&- &
    xvfb=$!
    for _ in $(seq 200); do
      [[ -s $ready ]] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.05
    done
    if [[ -s $ready ]]; then
      echo ":$(head -n 1 "$ready")" >"$display_file"
      # Stopped once no wine server runs for the prefix. A program that
      # joins the session just as its server exits starts a server of its
      # own, which this display must serve too: so once the server is gone,
      # the display waits a moment for such a server and lives as long as
      # it runs. (wineserver -w returns at once when none runs.)
      setsid bash -c '
        export WINEPREFIX=$1
        /usr/lib/wine/wineserver -w
        while sleep 1; do
          start=$(date +%s%N)
          /usr/lib/wine/wineserver -w
          (( $(date +%s%N) - start >= 500000000 )) || break
        done
        kill "$2"' _ "$prefix" "$xvfb" </dev/null >/dev/null 2>&1 8>&- &
    else
      echo "wine-run: Xvfb did not start; the session has no display" >&2
      kill "$xvfb" 2>/dev/null || true
    fi
    rm -f "$ready"
  fi
  if [[ -z ${DISPLAY:-} && -s $display_file ]]; then export DISPLAY; DISPLAY=$(<"$display_file"); fi
  "$wine" wineboot </dev/null >/dev/null 2>&1 8>&- || true
fi
if [[ -z ${DISPLAY:-} && -s $display_file ]]; then export DISPLAY; DISPLAY=$(<"$display_file"); fi
exec 8>&-

exec "$wine" "$@"
