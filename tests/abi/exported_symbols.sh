#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a shared library exports the public API alone: every symbol
# of its dynamic symbol table must belong, in namespace formkeeper itself,
# to a class or a function that the public headers declare, and none to a
# private class behind a public one, an internal namespace or an anonymous
# namespace (a class or function marked for export by mistake, a private
# class without its NO_EXPORT mark). Prints the offenders.
# Usage: exported_symbols.sh LIBRARY PUBLIC_HEADER...
set -euo pipefail
lib=$1
shift

# The names the public headers declare at namespace level: classes, structs
# (exported or not, templates too) and the exported functions.
declared=$(sed -nE \
  -e 's/^(class|struct) ([A-Z_]+_EXPORT )?([A-Za-z_][A-Za-z0-9_]*).*/\3/p' \
  -e 's/^[A-Z_]+_EXPORT [^(]*[ &*]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/p' \
  "$@" | sort -u)

symbols=$(nm -DC --defined-only "$lib" | sed -E 's/^[0-9a-fA-F]+ [A-Za-z] //')
count=0
bad=()
while IFS= read -r symbol; do
  [[ -n "$symbol" ]] || continue
  count=$((count + 1))
  name=$symbol
  for prefix in "typeinfo name for " "typeinfo for " "vtable for " "non-virtual thunk to " \
                "virtual thunk to "; do
    name=${name#"$prefix"}
  done
  name=${name%%(*}  # a function's name ends at its parameters
  if [[ "$name" != formkeeper::* ]]; then
    bad+=("$symbol  (outside namespace formkeeper)")
    continue
  fi
  rest=${name#formkeeper::}
  first=${rest%%[^A-Za-z0-9_]*}
  if ! grep -qxF -- "$first" <<<"$declared"; then
    bad+=("$symbol  (${first:-an anonymous namespace} is not declared in the public headers)")
  elif [[ "$rest" == *::Private || "$rest" == *::Private::* || "$rest" == *"::Private<"* ]]; then
    bad+=("$symbol  (a private class)")
  fi
done <<<"$symbols"

if ((count == 0)); then
  echo "FAIL $lib exports nothing"
  exit 1
fi
if ((${#bad[@]} > 0)); then
  printf 'FAIL %s\n' "${bad[@]}"
  echo "FAIL $lib exports ${#bad[@]} of its $count symbols beyond the public API"
  exit 1
fi
echo "ok   $lib exports $count symbols, all of the public API"
