#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release preset and runs the start-up benchmark under Xvfb
# (pass --offscreen to use Qt's offscreen platform instead).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target startup_probe -j "$(nproc)"
/usr/bin/python3 bench/run_startup_bench.py build/release/bench/startup/startup_probe "${RUNS:-20}" "$@"
