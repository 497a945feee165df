#!/usr/bin/env bash
# Screenshots of the month calendar and the calculator popped up beside a date and an amount
# field, and of the progress dialog, under Xvfb: tools/controlshots.sh [OUTDIR] (default
# build/controlshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/controlshots}
tool=$root/build/bench/vuzire-controlshot
[ -x "$tool" ] || "$root/tools/build.sh" release
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$tool" "$out"
echo "screenshots in $out"
