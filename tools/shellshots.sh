#!/usr/bin/env bash
# Screenshots of the main window and the system dialogs under Xvfb: tools/shellshots.sh [OUTDIR]
# (default build/shellshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/shellshots}
tool=$root/build/bench/vuzire-shellshot
[ -x "$tool" ] || "$root/tools/build.sh" release
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" "$tool" "$out"
echo "screenshots in $out"
