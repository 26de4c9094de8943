#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages (build/deb) from a build configured with the
# default install prefix - they go under /usr whatever it is - and checks
# them: the three packages of the split with what each must hold, their
# permissions, dependencies and docs, and lintian (no errors; its report is
# printed and kept in build/deb/lintian.txt). Then, on a system that has none
# of them, installs the three with apt and uses them: the consumers in
# tests/find_package/ built against /usr through find_package and pkg-config
# and run, the desktop data checked, the program started from its menu
# command under Xvfb (screenshot: build/deb-screenshot.png), closed, and its
# state file checked. Finally purges the three and checks that none of their
# files is left. Needs root; changes the system only while it runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
export DEBIAN_FRONTEND=noninteractive

app_id=io.github.formkeeper.formkeeper
fail() { echo "FAIL $*" >&2; exit 1; }

# known PACKAGE...: the packages dpkg knows in any state but "not-installed".
known() {
  dpkg-query -W -f='${db:Status-Status} ${Package}\n' "$@" 2>/dev/null |
    awk '$1 != "not-installed" {print $2}'
}

echo "== a system without formkeeper"
if [[ -n "$(known formkeeper 'libformkeeper*')" ]]; then
  fail "dpkg knows $(known formkeeper 'libformkeeper*' | tr '\n' ' ')here; purge them first"
fi
if stray=$(find /usr -name '*formkeeper*' -print -quit) && [[ -n "$stray" ]]; then
  fail "$stray is already under /usr; remove what was installed there by hand first"
fi

build=$root/build/deb
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DFORMKEEPER_TESTS=OFF -DFORMKEEPER_EXAMPLES=OFF >/dev/null
echo "== packages of a build for $(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB)

# The runtime package is named after the libraries' SONAME version.
soname=$(objdump -p "$(find "$build/src/persistence" -name 'libformkeeper_persistence.so.*.*.*')" |
         awk '/SONAME/ {print $2}')
n=${soname##*.so.}
runtime=libformkeeper$n dev=libformkeeper-dev
version=$(dpkg-deb -f "$(find "$build" -maxdepth 1 -name 'formkeeper_*.deb')" Version)
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
mapfile -t debs < <(find "$build" -maxdepth 1 -name '*.deb' | sort)
declare -A deb=()
for d in "${debs[@]}"; do deb[$(dpkg-deb -f "$d" Package)]=$d; done
[[ "$(printf '%s\n' "${!deb[@]}" | sort | tr '\n' ' ')" == "formkeeper $dev $runtime " ]] ||
  fail "the packages are ${!deb[*]}, not formkeeper, $runtime and $dev"

# What each package may hold (files and links; folders come with them), and
# what it must hold.
declare -A may=(
  [formkeeper]="usr/bin/formkeeper|usr/share/(applications|metainfo|icons/hicolor)/.*|usr/share/man/man1/formkeeper\.1\.gz"
  [$runtime]="usr/lib/$arch/libformkeeper_[a-z]+\.so\.$n(\.[0-9.]+)?|usr/share/lintian/overrides/$runtime"
  [$dev]="usr/include/formkeeper/.*|usr/lib/$arch/(libformkeeper_[a-z]+\.so|cmake/formkeeper/.*|pkgconfig/formkeeper(-qt)?\.pc)"
)
declare -A must=(
  [formkeeper]="usr/bin/formkeeper usr/share/applications/$app_id.desktop
                usr/share/icons/hicolor/scalable/apps/$app_id.svg usr/share/metainfo/$app_id.metainfo.xml
                usr/share/man/man1/formkeeper.1.gz"
  [$runtime]="usr/lib/$arch/libformkeeper_persistence.so.$n usr/lib/$arch/libformkeeper_qt.so.$n"
  [$dev]="usr/include/formkeeper/user_config.h usr/include/formkeeper/form_state.h
          usr/lib/$arch/libformkeeper_persistence.so usr/lib/$arch/libformkeeper_qt.so
          usr/lib/$arch/cmake/formkeeper/formkeeperConfig.cmake
          usr/lib/$arch/pkgconfig/formkeeper.pc usr/lib/$arch/pkgconfig/formkeeper-qt.pc"
)
for package in formkeeper "$runtime" "$dev"; do
  d=${deb[$package]}
  echo "== $(basename "$d"): $(du -h "$d" | cut -f1)"
  dpkg-deb --info "$d"
  dpkg-deb --contents "$d" | tee "$build/$package.contents"
  # mode owner size date time ./path [-> target]
  while read -r mode owner _ _ _ path _; do
    path=${path#./}
    [[ "$owner" == root/root ]] || fail "$package: $path belongs to $owner"
    [[ "$path" == usr/* ]] || fail "$package: $path is not under /usr"
    case $mode in
      d*) [[ $mode == drwxr-xr-x ]] || fail "$package: folder $path is $mode" ;;
      l*) ;;
      *) if [[ $path == usr/bin/* ]]; then want=-rwxr-xr-x; else want=-rw-r--r--; fi
         [[ $mode == "$want" ]] || fail "$package: $path is $mode, not $want" ;;
    esac
    [[ $mode == d* ]] && continue
    [[ "$path" =~ ^(${may[$package]}|usr/share/doc/$package/(copyright|changelog\.Debian\.gz))$ ]] ||
      fail "$package holds $path"
  done <"$build/$package.contents"
  for path in ${must[$package]} usr/share/doc/$package/copyright \
              usr/share/doc/$package/changelog.Debian.gz; do
    grep -q " \./$path\( ->\|$\)" "$build/$package.contents" || fail "$package lacks $path"
  done
done

echo "== dependencies"
depends() { dpkg-deb -f "${deb[$1]}" Depends; }
has_depend() {  # has_depend PACKAGE DEPENDENCY: DEPENDENCY is one of its Depends
  [[ ", $(depends "$1")," == *", $2,"* ]] || fail "$1 does not depend on $2: $(depends "$1")"
}
has_depend formkeeper "$runtime (= $version)"
has_depend "$dev" "$runtime (= $version)"
has_depend "$dev" qt6-base-dev
libc='(^|, )libc6 \(>= '
for package in formkeeper "$runtime"; do
  [[ "$(depends "$package")" =~ $libc ]] || fail "$package: no libc6 from dpkg-shlibdeps"
done
control=$build/control-$runtime
dpkg-deb --control "${deb[$runtime]}" "$control"
for library in libformkeeper_persistence libformkeeper_qt; do
  grep -qx "$library $n $runtime (>= $version)" "$control/shlibs" || fail "$runtime: no shlibs line for $library"
done
grep -qx 'activate-noawait ldconfig' "$control/triggers" || fail "$runtime: no ldconfig trigger"
changelog=$(dpkg-deb --fsys-tarfile "${deb[formkeeper]}" |
            tar -xO ./usr/share/doc/formkeeper/changelog.Debian.gz | zcat)
[[ "$changelog" == "formkeeper ($version) "* ]] || fail "the changelog's first entry is not $version"

echo "== lintian"
if ! lintian --display-info --show-overrides --fail-on error "${debs[@]}" 2>&1 | tee "$build/lintian.txt"; then
  fail "lintian reports errors (above)"
fi

purge() { apt-get purge -y -qq formkeeper "$runtime" "$dev" >/dev/null 2>&1 || true; }
trap purge EXIT
echo "== installed"
apt-get install -y -qq "${debs[@]}"
files=()
for package in formkeeper "$runtime" "$dev"; do
  mapfile -t -O "${#files[@]}" files < <(dpkg-query -L "$package")
done

echo "== installed: desktop entry and metainfo"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
test -s "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"

echo "== installed: the program loads the packaged libraries from the system folder"
ldd /usr/bin/formkeeper | grep formkeeper
# (grep reads all of ldd's output: ldd must not die of a closed pipe.)
ldd /usr/bin/formkeeper | grep -E "libformkeeper_persistence.so.$n => /(usr/)?lib/$arch/" >/dev/null ||
  fail "the program does not load the packaged library"
for binary in /usr/bin/formkeeper /usr/lib/"$arch"/libformkeeper_*.so."$n"; do
  if readelf -d "$binary" | grep -E 'RPATH|RUNPATH'; then
    fail "the packaged $binary carries an RPATH"
  fi
done
ldconfig -p | grep "libformkeeper_persistence.so.$n " >/dev/null || fail "ldconfig's cache lacks the library"

echo "== installed: programs of other projects built against /usr"
tests/find_package/use_install.sh /usr "$build/consumers"

echo "== installed: started from the menu under Xvfb"
rm -f "$root/build/deb-screenshot.png"
/usr/bin/python3 tests/system/menu_start_test.py "/usr/share/applications/$app_id.desktop" \
  "$root/build/deb-screenshot.png"

echo "== purged"
trap - EXIT
apt-get purge -y -qq formkeeper "$runtime" "$dev" >/dev/null
if [[ -n "$(known formkeeper "$runtime" "$dev")" ]]; then
  fail "dpkg still knows $(known formkeeper "$runtime" "$dev" | tr '\n' ' ')"
fi
# Every file of the packages is gone, and every folder of their own; shared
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
  fail "the dynamic loader's cache still lists the libraries"
fi
echo "test-deb: ok (${#files[@]} paths of 3 packages installed, used and purged)"
