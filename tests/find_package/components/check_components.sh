#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs find_package(formkeeper ...) against an install with good and bad
# component lists and versions, through the probe project beside this
# script, and compares what each case gave with the table below.
# Usage: check_components.sh PREFIX full|core WORK_DIR, where a full install
# has the Qt binding and a core one has not. Exits non-zero when a case
# differs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 kind=$2 work=$3

# The installed version, and requests around it: SameMajorVersion takes
# any version of the same major that is not newer.
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$(find "$prefix" -name formkeeperConfigVersion.cmake)")
IFS=. read -r major minor _ <<<"$version"
v=$major.$minor

# The install it applies to | whether Qt 6 can be found (no: kept away
# with CMAKE_DISABLE_FIND_PACKAGE_Qt6) | the arguments of
# find_package(formkeeper ...) | the outcome: the probe's line, or "fails:"
# and an extended regular expression the error must match.
cases=$(cat <<TABLE
full | yes | $v REQUIRED COMPONENTS persistence                        | found targets=persistence qt=not-looked-for
full | no  | $v REQUIRED COMPONENTS persistence                        | found targets=persistence qt=disabled
full | yes | $v REQUIRED COMPONENTS qt                                 | found targets=persistence,qt qt=looked-for
full | yes | $v REQUIRED COMPONENTS persistence qt                     | found targets=persistence,qt qt=looked-for
full | yes | $v REQUIRED                                               | found targets=persistence,qt qt=looked-for
full | yes | $v                                                        | found targets=persistence,qt qt=looked-for
full | no  | $v REQUIRED COMPONENTS qt                                 | fails: Qt6 called with REQUIRED.*formkeeperConfig\.cmake
full | no  | $v REQUIRED                                               | fails: Qt6 called with REQUIRED.*formkeeperConfig\.cmake
full | yes | $v REQUIRED COMPONENTS persistence OPTIONAL_COMPONENTS qt | found targets=persistence,qt qt=looked-for
full | no  | $v REQUIRED COMPONENTS persistence OPTIONAL_COMPONENTS qt | found targets=persistence qt=disabled
core | yes | $v REQUIRED                                               | found targets=persistence qt=not-looked-for
core | yes | $v REQUIRED COMPONENTS persistence OPTIONAL_COMPONENTS qt | found targets=persistence qt=not-looked-for
core | yes | $v REQUIRED COMPONENTS qt                                 | fails: installed without its component "qt"
any  | yes | $v REQUIRED COMPONENTS nonsense                           | fails: no component "nonsense"; its components are persistence and qt
any  | yes | $v REQUIRED COMPONENTS persistence nonsense               | fails: no component "nonsense"; its components are persistence and qt
any  | yes | $v COMPONENTS nonsense                                    | not-found targets=none qt=not-looked-for
any  | yes | $v REQUIRED COMPONENTS persistence OPTIONAL_COMPONENTS nonsense | found targets=persistence qt=not-looked-for
any  | yes | $major REQUIRED COMPONENTS persistence                    | found targets=persistence qt=not-looked-for
any  | yes | $((major + 1)).0 REQUIRED COMPONENTS persistence          | fails: compatible with requested version "$((major + 1))\.0"
any  | yes | $((major - 1)).0 REQUIRED COMPONENTS persistence          | fails: compatible with requested version "$((major - 1))\.0"
any  | yes | $major.$((minor + 1)) REQUIRED COMPONENTS persistence     | fails: compatible with requested version "$major\.$((minor + 1))"
TABLE
)

show() { sed 's/^/     | /' <<<"$1"; }
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

failed=0 n=0
while IFS='|' read -r install qt args outcome; do
  install=$(trim "$install") qt=$(trim "$qt") args=$(trim "$args") outcome=$(trim "$outcome")
  [[ $install == any || $install == "$kind" ]] || continue
  n=$((n + 1))
  dir=$work/case-$n
  rm -rf "$dir"
  options=(-S "$here" -B "$dir" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "-DFIND_ARGS=$args")
  [[ $qt == no ]] && options+=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  # CMake wraps its messages: compare them as one line.
  if output=$(cmake "${options[@]}" 2>&1); then ok=1; else ok=0; fi
  flat=$(tr -s ' \n' '  ' <<<"$output")
  got=$(sed -n 's/^-- probe: //p' <<<"$output")
  case_name="find_package(formkeeper $args)"
  [[ $qt == no ]] && case_name+=" without Qt"
  if [[ $outcome == fails:* ]]; then
    pattern=$(trim "${outcome#fails:}")
    if ((ok == 0)) && grep -qE -- "$pattern" <<<"$flat"; then
      echo "ok   $case_name fails: $pattern"
    else
      echo "FAIL $case_name: expected a failure matching: $pattern"
      show "$output"
      failed=1
    fi
  elif ((ok == 1)) && [[ $got == "$outcome" ]]; then
    echo "ok   $case_name: $got"
  else
    echo "FAIL $case_name: expected \"$outcome\", got \"$got\""
    show "$output"
    failed=1
  fi
done <<<"$cases"
echo "$n find_package cases against the $kind install $prefix"
exit $failed
