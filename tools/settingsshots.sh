#!/usr/bin/env bash
# Screenshots of the settings dialog (each page), the data-directory dialog, the user information
# and the support contact, under Xvfb at 96 and 144 dpi: tools/settingsshots.sh [OUTDIR] (default
# build/settingsshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/settingsshots}
tool=$root/build/bench/vuzire-settingsshot
[ -x "$tool" ] || "$root/tools/build.sh" release
for dpi in 96 144; do
  QT_QPA_PLATFORM=xcb QT_FONT_DPI=$dpi xvfb-run -a -s "-screen 0 1920x1200x24 -dpi $dpi" "$tool" "$out/$dpi"
done
echo "screenshots in $out"
