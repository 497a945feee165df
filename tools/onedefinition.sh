#!/usr/bin/env bash
# One name, one thing: fails when a function or variable is defined in more than one object file
# of the given archives, or defined out of line in one and inline (weak) in another. The linker
# keeps one definition in either case without a word (for a weak one even when every object file
# is linked), so callers of the other run the wrong code.
#   tools/onedefinition.sh lib1.a lib2.a …
set -euo pipefail
if ! nm -A --defined-only "$@" | awk '
  NF >= 3 {
    n = split($1, at, ":")
    where = at[1] ":" at[2]
    type = $(NF - 1)
    name = $NF
    if (type ~ /^[TDBRG]$/) strong[name] = strong[name] " " where
    else if (type ~ /^[WV]$/) weak[name] = weak[name] " " where
  }
  END {
    bad = 0
    for (name in strong) {
      if (split(strong[name], places, " ") > 1 || name in weak) {
        print name "\n  defined in:" strong[name] (name in weak ? "\n  inline in:" weak[name] : "")
        bad = 1
      }
    }
    exit bad
  }' | c++filt; then
  echo "onedefinition: the names above are defined more than once in the program's libraries" >&2
  exit 1
fi
