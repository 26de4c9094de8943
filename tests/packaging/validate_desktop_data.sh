#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the program's desktop entry and AppStream metainfo with the
# freedesktop validators, and that the files agree with each other and with
# the project: the launchable names the desktop entry, the icon exists under
# the entry's Icon name, and the newest release is the project's version.
# Usage: validate_desktop_data.sh DATA_DIR APP_ID VERSION. Exit code 77 when
# a validator is not installed.
set -uo pipefail
data=$1 id=$2 version=$3

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (package desktop-file-utils / appstream)"
    exit 77
  fi
done

failed=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
}

desktop=$data/$id.desktop
metainfo=$data/$id.metainfo.xml
check "desktop-file-validate $id.desktop" desktop-file-validate "$desktop"
check "appstreamcli validate $id.metainfo.xml" appstreamcli validate --no-net "$metainfo"
check "the desktop entry's icon is $id.svg" grep -qx "Icon=$id" "$desktop"
check "the icon exists" test -s "$data/$id.svg"
check "the metainfo launches $id.desktop" \
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
check "the newest release ($newest) is the project's version ($version)" test "$newest" = "$version"
exit $failed
