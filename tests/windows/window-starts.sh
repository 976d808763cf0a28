#!/usr/bin/env bash
# The window for Windows under Wine, on a virtual display: given an original
# and a tuned ME7 file on its command line it starts, stays up, and shows
# both identifications (the original's in red, the tuned file's in blue).
#   window-starts.sh PACKAGE_FOLDER SCREENSHOT.png
# Exits 77 (skipped) where the real firmware is absent.
set -euo pipefail

# On a virtual display of its own.
if [[ -z ${KVARNOL_ON_VIRTUAL_DISPLAY:-} ]]; then
    KVARNOL_ON_VIRTUAL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

package=$(realpath "$1")
screenshot=$(realpath -m "$2")
me7="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/shared/real-firmware/me7"
if [[ ! -d $me7 ]]; then
    echo "skipped: no real firmware at $me7"
    exit 77
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Pixels of the identifications' colours, near enough.
pixels_of() {
    convert "$screenshot" -fuzz 20% -fill black +opaque "$1" -fill white -opaque "$1" \
        -format %c histogram:info:- | awk '/#FFFFFF/ { sub(":", "", $1); print $1 }'
}

# Wine's desktop is started by the first program of a Wine session, on the
# display it finds then: a session begun without one (by the tests before)
# would show no window. This one begins afresh, on the virtual display.
wineserver -k 2>/dev/null || true
wineserver -w
wine "$package/kvarnol.exe" "$me7/8D0907551M-0002.bin" "$me7/8D0907551M-0002-map-5120.bin" &
window=$!
disown "$window" # its end, by wineserver -k below, is no news
# Wine's first start of a window takes a while: the screen is looked at
# every few seconds, for a minute at most.
shown=false
for _ in $(seq 20); do
    sleep 3
    if ! kill -0 "$window" 2>/dev/null; then
        echo "window-starts: the window ended by itself" >&2
        exit 1
    fi
    import -window root "$screenshot"
    red=$(pixels_of 'rgb(255,0,0)')
    blue=$(pixels_of 'rgb(0,0,255)')
    if ((${red:-0} > 300 && ${blue:-0} > 300)); then
        shown=true
        break
    fi
done
wineserver -k
while kill -0 "$window" 2>/dev/null; do sleep 0.1; done
echo "window-starts: ${red:-0} red and ${blue:-0} blue pixels, screenshot $screenshot"
$shown
