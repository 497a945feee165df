#!/usr/bin/env bash
# Fails on an include against the direction of the layers: a folder under src/ may include only
# itself and the folders before it in the order of cmake/layers.txt (platform folders only platform
# folders before them; core only the platform; the subsystems the core, the platform and the
# subsystems before them; shell and app everything). The core includes no window or painting
# headers of Qt. A new folder under src/ must be added to the order.
# One pass in one process: a tool started per include line costs minutes on a busy machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
qtinc=$(ls -d /usr/include/*/qt6 2>/dev/null | head -1 || true)
exec python3 - "$root" "$qtinc" <<'PY'
import os, re, sys

root, qtinc = sys.argv[1], sys.argv[2]
order = []
with open(os.path.join(root, "cmake/layers.txt"), encoding="utf-8") as f:
    for line in f:
        if not line.startswith("#"):
            order += line.split()

def rank(folder):
    return order.index(folder) if folder in order else -1

def folder(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if path.startswith("platform/") else parts[0]

quoted = re.compile(r'^\s*#\s*include\s*"')
angled = re.compile(r'^\s*#\s*include\s*<Q')
src = os.path.join(root, "src")
files = []
for dirpath, _, names in os.walk(src):
    for name in names:
        if name.endswith((".h", ".cpp")):
            files.append(os.path.relpath(os.path.join(dirpath, name), src))
fail = False
for file in sorted(files):
    own = folder(file)
    own_rank = rank(own)
    if own_rank < 0:
        print(f"{file}: the folder {own} is not in the order of tools/checkincludes.sh")
        fail = True
        continue
    with open(os.path.join(src, file), encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    for num, line in enumerate(lines, 1):
        if quoted.match(line):
            m = re.match(r'^[^"]*"([^"]+)"', line)
            inc = m.group(1) if m else line
            if "/" not in inc:
                continue  # beside the file
            target = folder(inc)
            target_rank = rank(target)
            if target_rank < 0:
                continue  # not a folder of ours (a generated file)
            if own.startswith("platform/"):
                allowed = target.startswith("platform/") and target_rank <= own_rank
            elif own in ("core", "resources"):
                allowed = target.startswith("platform/") or target == own
            else:
                allowed = target_rank <= own_rank
            if not allowed:
                print(f"{file}:{num}: {own} may not include {inc}")
                fail = True
        elif own == "core" and qtinc and angled.match(line):
            m = re.match(r"^[^<]*<([^>]+)>", line)
            header = m.group(1) if m else line
            for module in ("QtGui", "QtWidgets", "QtPrintSupport"):
                if os.path.exists(os.path.join(qtinc, module, header)) or header.startswith(module + "/"):
                    print(f"{file}:{num}: the core stays free of the display and may not include <{header}>")
                    fail = True
sys.exit(1 if fail else 0)
PY
