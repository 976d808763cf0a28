#!/usr/bin/env bash
# The installer under Wine: installs silently for the user, the installed
# kvarnol-id answers, the Start-menu entry and "Open with" are there, and
# the uninstaller takes everything away again.
#   installer.sh kvarnol-VERSION-win64-setup.exe VERSION
set -euo pipefail

setup=$(realpath "$1")
version=$2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX
WINEPREFIX=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1 || true

fail() {
    echo "installer: $*" >&2
    exit 1
}

wine "$setup" /S
folder=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')\\Programs\\Kvarnol")
[[ -f $folder/kvarnol.exe && -f $folder/platforms/qwindows.dll ]] || fail "nothing installed in $folder"
answer=$(wine "$folder/kvarnol-id.exe" --version)
[[ $answer == "kvarnol-id $version" ]] || fail "the installed kvarnol-id answered '$answer'"
menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
[[ -f $menu/Kvarnol.lnk ]] || fail "no Start-menu entry in $menu"
wine reg query 'HKCU\Software\Classes\Applications\kvarnol.exe\shell\open\command' >/dev/null ||
    fail "no \"Open with\" entry"

wine "$folder/uninstall.exe" /S
# The uninstaller runs a copy of itself and returns at once.
for _ in $(seq 50); do
    [[ -e $folder ]] || break
    sleep 0.2
done
[[ ! -e $folder ]] || fail "the uninstaller left $folder"
[[ ! -e $menu/Kvarnol.lnk ]] || fail "the uninstaller left the Start-menu entry"
echo "installer: installed, answered \"$answer\", uninstalled"
