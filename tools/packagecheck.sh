#!/usr/bin/env bash
# Checks the installation of a built tree: tools/packagecheck.sh [build directory]
# Installs with cmake --install into a temporary root (DESTDIR), builds the Debian package with
# CPack and unpacks it into another root, compares both with the files the program needs, checks
# the package's dependencies and starts the installed program under Xvfb until its first window
# is on the screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "packagecheck: $*" >&2
  exit 1
}

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null)
deb=$(ls "$tmp"/deb/vuzire_*.deb)
dpkg-deb -x "$deb" "$tmp/pkg"

wanted=(usr/bin/vuzire usr/share/applications/vuzire.desktop usr/share/icons/hicolor/scalable/apps/vuzire.svg
  usr/share/doc/vuzire/BitteLesen.txt usr/share/vuzire/help/index.html)
for dir in "$tmp/stage" "$tmp/pkg"; do
  for f in "${wanted[@]}"; do [[ -e $dir/$f ]] || fail "$f missing in ${dir##*/}"; done
  [[ -x $dir/usr/bin/vuzire ]] || fail "the program is not executable in ${dir##*/}"
  for f in "$root"/help/* "$root"/reports/*; do
    rel=usr/share/vuzire/${f#"$root"/}
    cmp -s "$f" "$dir/$rel" || fail "$rel missing or different in ${dir##*/}"
  done
done
diff <(cd "$tmp/stage" && find . -type f | sort) <(cd "$tmp/pkg" && find . -type f | sort) >/dev/null ||
  fail "the package holds other files than cmake --install"

depends=$(dpkg-deb -f "$deb" Depends)
for p in xdg-utils qt6-qpa-plugins libqt6svg6 qt6-translations-l10n libqt6widgets6 fonts-liberation2; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p: $depends"
done
missing=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*//; s/|.*//; s/ //g' | while read -r p; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
done)
[[ -z $missing ]] || fail "dependencies not installed here: $missing"

# The installed program in the unpacked root, on a fresh data directory: its first window (the
# start's splash, class "vuzire") must come up within a generous deadline. Its home, XDG folders
# and temporary folder are the check's own, so nothing of it stays on the machine.
mkdir -p "$tmp/appdata" "$tmp/home" "$tmp/temp"
cat >"$tmp/start.sh" <<'INNER'
set -u
env -u QT_QPA_PLATFORM VUZIRE_APPDATA="$1/appdata" HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" \
  XDG_DATA_HOME="$1/home/.local/share" XDG_CACHE_HOME="$1/home/.cache" XDG_STATE_HOME="$1/home/.local/state" \
  TMPDIR="$1/temp" "$1/pkg/usr/bin/vuzire" >"$1/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 360); do
  for id in $(xwininfo -root -tree | awk '/\("vuzire" /{print $1}'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
      kill "$pid"
      wait "$pid" 2>/dev/null
      exit 0
    fi
  done
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its first window" >&2; cat "$1/program.log" >&2; exit 1; }
  sleep 0.5
done
kill "$pid"
echo "no window of the program within three minutes" >&2
cat "$1/program.log" >&2
exit 1
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$tmp/start.sh" "$tmp" || fail "the installed program did not show its first window"
echo "packagecheck: $(basename "$deb") installs and starts"
