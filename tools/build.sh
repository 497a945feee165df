#!/usr/bin/env bash
# Configures and builds one build directory: tools/build.sh [release|asan]
# Neither build carries debug information (it doubles the build time); VZ_DEBUGINFO=1 adds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=${VZ_JOBS:-$(nproc)}
debug=()
if [[ ${VZ_DEBUGINFO:-0} == 1 ]]; then
  debug=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="-g")
else
  debug=(-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG="")
fi
case "$kind" in
  release) dir="$root/build"; flags=(-DCMAKE_BUILD_TYPE=Release -DVZ_WERROR=ON) ;;
  asan) dir="$root/build-asan"; flags=(-DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON -DVZ_BENCH=OFF -DVZ_WERROR=ON) ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja -DVZ_UNITY=ON -DVZ_TEST_UNITY=ON "${flags[@]}" "${debug[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
