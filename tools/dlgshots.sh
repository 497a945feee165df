#!/usr/bin/env bash
# Screenshots of every dialog template beside its dialog-unit geometry, at 96 and 144 dpi, under
# Xvfb: tools/dlgshots.sh [OUTDIR] (default build/dlgshots). Prints the layout check per dialog.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/dlgshots}
tool=$root/build/bench/vuzire-dlgshot
[ -x "$tool" ] || "$root/tools/build.sh" release
status=0
for dpi in 96 144; do
  echo "== $dpi dpi"
  QT_QPA_PLATFORM=xcb QT_FONT_DPI=$dpi xvfb-run -a -s "-screen 0 1920x1200x24 -dpi $dpi" \
    "$tool" "$out/$dpi" || status=1
done
echo "screenshots in $out"
exit $status
