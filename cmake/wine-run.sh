#!/usr/bin/env bash
# Runs a cross-built Windows program under wine:
#   cmake/wine-run.sh PREFIX_DIR program.exe [args...]
# CTest calls it for every Windows test (it is the toolchain's cross-compiling
# emulator). The environment passes through unchanged, so the locale (LC_ALL,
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
  fi
  exec 9>&-
fi

# A test ends for CTest when the last process holding its output exits. The
# wine server and the system processes of a session (services.exe,
# explorer.exe, ...) outlive the program that started them by seconds, so a
# session is started here with their output elsewhere, and the program joins
# it. wineserver exits with 0 only when it started a new server.
if /usr/lib/wine/wineserver -p5 </dev/null >/dev/null 2>&1; then
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi

exec "$wine" "$@"
