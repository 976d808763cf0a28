#!/usr/bin/env bash
# Builds Kvarnol for Windows with its tests (scripts/build-windows.sh) and
# tests it under Wine, with no display:
#   - the tests of the engine, the map definitions, the comparison and
#     kvarnol-id, built for Windows;
#   - kvarnol-id.exe against the Linux build's kvarnol-id over the real
#     firmware, byte for byte;
#   - the window, started with two files;
#   - the installer, installing and uninstalling silently.
# The Linux build (scripts/setup.sh) is made first where it is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
./scripts/build-windows.sh --tests
[[ -x build/cli/kvarnol-id ]] || ./scripts/setup.sh

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A Wine of the build's own, made afresh each time.
export WINEPREFIX="$root/build-windows/wine"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || true

ctest --test-dir build-windows --output-on-failure -j"$(nproc)"

# A check that finds no real firmware says so and is skipped (77).
run_check() {
    local status=0
    "$@" || status=$?
    if ((status == 77)); then
        return 0
    fi
    return "$status"
}
run_check tests/windows/same-output-as-linux.sh build/cli/kvarnol-id build-windows/kvarnol-id.exe
run_check tests/windows/window-starts.sh build-windows/package/Kvarnol build-windows/window.png
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)"
tests/windows/installer.sh "dist/kvarnol-$version-win64-setup.exe" "$version"
