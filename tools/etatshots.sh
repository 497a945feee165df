#!/usr/bin/env bash
# Screenshots of the budget window over the school's tables and of the new-booking dialog, under
# Xvfb: tools/etatshots.sh [OUTDIR] (default build/etatshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/etatshots}
tool=$root/build/bench/vuzire-etatshot
[ -x "$tool" ] || "$root/tools/build.sh" release
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1200x24 -dpi 96" "$tool" "$root/tests/fixtures/school" "$out"
echo "screenshots in $out"
