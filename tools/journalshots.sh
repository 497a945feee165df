#!/usr/bin/env bash
# Screenshots of the booking journal and of the suppliers window, under
# Xvfb: tools/journalshots.sh [OUTDIR] (default build/journalshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/journalshots}
tool=$root/build/bench/vuzire-journalshot
[ -x "$tool" ] || "$root/tools/build.sh" release
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1200x24 -dpi 96" "$tool" "$root/tests/fixtures/school" "$out"
echo "screenshots in $out"
