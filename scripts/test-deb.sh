#!/usr/bin/env bash
# Builds the Debian package (build/deb, prefix /usr), installs it with apt,
# checks the installed desktop data and libraries, starts the program from
# its menu command under Xvfb (screenshot: build/deb-screenshot.png), closes
# it and checks the state file it wrote, then purges the package and checks
# that none of its files is left. Needs root; changes the system only while
# it runs, and refuses to start when formkeeper is already installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

app_id=io.github.formkeeper.formkeeper
if dpkg-query -W -f='${Status}' formkeeper 2>/dev/null | grep -q 'install ok installed'; then
  echo "test-deb: formkeeper is already installed here; remove it first" >&2
  exit 1
fi

build=$root/build/deb
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DFORMKEEPER_TESTS=OFF -DFORMKEEPER_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(echo "$build"/formkeeper_*.deb)
[[ -f "$deb" ]]

echo "== $(basename "$deb"): $(du -h "$deb" | cut -f1)"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

purge() { apt-get purge -y -qq formkeeper >/dev/null 2>&1 || true; }
trap purge EXIT
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$deb"
mapfile -t files < <(dpkg-query -L formkeeper)

echo "== installed: desktop entry and metainfo"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
test -s "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"

echo "== installed: the program loads the packaged library from the system folder"
ldd /usr/bin/formkeeper | grep formkeeper
ldd /usr/bin/formkeeper | grep -qE "libformkeeper_persistence.so.2 => /(usr/)?lib/x86_64-linux-gnu/"
if readelf -d /usr/bin/formkeeper | grep -E 'RPATH|RUNPATH'; then
  echo "FAIL the packaged program carries an RPATH" >&2
  exit 1
fi

echo "== started from the menu under Xvfb"
rm -f "$root/build/deb-screenshot.png"
/usr/bin/python3 tests/system/menu_start_test.py "/usr/share/applications/$app_id.desktop" \
  "$root/build/deb-screenshot.png"

echo "== removed"
trap - EXIT
apt-get purge -y -qq formkeeper >/dev/null
if dpkg-query -W -f='${Status}' formkeeper 2>/dev/null | grep -q installed; then
  echo "FAIL formkeeper is still known to dpkg" >&2
  exit 1
fi
# Every file of the package is gone, and every folder of its own; shared
# folders such as /usr/bin stay.
left=0
for f in "${files[@]}"; do
  if [[ -e "$f" || -L "$f" ]] && { [[ ! -d "$f" ]] || [[ "$f" == *formkeeper* ]]; }; then
    echo "FAIL left behind: $f" >&2
    left=1
  fi
done
((left == 0))
if ldconfig -p | grep formkeeper; then
  echo "FAIL the dynamic loader's cache still lists the library" >&2
  exit 1
fi
echo "test-deb: ok (${#files[@]} paths installed and removed)"
