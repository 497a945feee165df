#!/usr/bin/env bash
# Fails on an include against the direction of the layers: a folder under src/ may include only
# itself and the folders before it in the order of cmake/layers.txt (platform folders only platform
# folders before them; core only the platform; the subsystems the core, the platform and the
# subsystems before them; shell and app everything). The core includes no window or painting
# headers of Qt. A new folder under src/ must be added to the order.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"

read -r -a order <<<"$(grep -v '^#' "$root/cmake/layers.txt" | tr '\n' ' ')"

rank() {
  local i
  for i in "${!order[@]}"; do
    if [[ ${order[$i]} == "$1" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

# The folder of a path below src/: platform/<name> or the top folder.
folder() {
  case $1 in
    platform/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "$1" | cut -d/ -f1 ;;
  esac
}

qtinc=$(ls -d /usr/include/*/qt6 2>/dev/null | head -1 || true)
fail=0
while IFS= read -r file; do
  own=$(folder "$file")
  own_rank=$(rank "$own")
  if ((own_rank < 0)); then
    echo "$file: the folder $own is not in the order of tools/checkincludes.sh"
    fail=1
    continue
  fi
  while IFS= read -r line; do
    num=${line%%:*}
    inc=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
    [[ $inc == */* ]] || continue  # beside the file
    target=$(folder "$inc")
    target_rank=$(rank "$target")
    if ((target_rank < 0)); then
      continue  # not a folder of ours (a generated file)
    fi
    allowed=1
    if [[ $own == platform/* ]]; then
      [[ $target == platform/* ]] && ((target_rank <= own_rank)) || allowed=0
    elif [[ $own == core || $own == resources ]]; then
      [[ $target == platform/* || $target == "$own" ]] || allowed=0
    else
      ((target_rank <= own_rank)) || allowed=0
    fi
    if ((allowed == 0)); then
      echo "$file:$num: $own may not include $inc"
      fail=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
  if [[ $own == core && -n $qtinc ]]; then
    while IFS= read -r line; do
      num=${line%%:*}
      header=$(sed -E 's/^[^<]*<([^>]+)>.*/\1/' <<<"${line#*:}")
      for module in QtGui QtWidgets QtPrintSupport; do
        if [[ -e $qtinc/$module/$header || $header == $module/* ]]; then
          echo "$file:$num: the core stays free of the display and may not include <$header>"
          fail=1
        fi
      done
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $fail
