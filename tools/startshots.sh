#!/usr/bin/env bash
# Screenshots of the start in a fresh application data folder under Xvfb:
# tools/startshots.sh [OUTDIR [APPDATA]] (default build/startshots; APPDATA is kept).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/startshots}
shift || true
tool=$root/build/bench/vuzire-startshots
[ -x "$tool" ] || "$root/tools/build.sh" release
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x900x24" "$tool" "$out" "$@"
echo "screenshots in $out"
