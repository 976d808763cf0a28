#!/usr/bin/env bash
# kvarnol-id for Windows, under Wine, gives byte for byte what kvarnol-id
# for Linux gives: standard output, standard error and exit status of each
# command below, over the real firmware beside the checkout, compared raw.
#   same-output-as-linux.sh LINUX_KVARNOL_ID WINDOWS_KVARNOL_ID.exe
# Exits 77 (skipped) where the real firmware is absent.
set -euo pipefail

linux=$(realpath "$1")
windows=$(realpath "$2")
firmware="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/shared/real-firmware"
if [[ ! -d $firmware ]]; then
    echo "skipped: no real firmware at $firmware"
    exit 77
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A Czech name, in a folder of its own.
mkdir "$work/soubory"
cp "$firmware/me7/8D0907551M-0002.bin" "$work/soubory/zkouška-č.bin"

me7=me7/8D0907551M-0002.bin
commands=(
    "$me7"
    "me7-more/4Z7907551R.bin"
    "edc17/EDC17CP42.bin med17/8S0907404L-0001.bin gearbox/GS20-base.bin"
    "--json --checksums --all $me7"
    "--json --checksums --all me7-more/broken-4Z7907551R-U25AN34.bin"
    "--json --checksums --all me7-more/broken-ferrari360.bin"
    "--json --checksums --all edc17/EDC17CP42.bin"
    "--compare --checksums --json $me7 me7/8D0907551M-0002-map-5120.bin"
    "--compare --checksums --json $me7 me7/8D0907551M-0002-map-5120-16bit-kfzw.bin"
    "--compare --checksums --json gearbox/GS20-base.bin gearbox/GS20-mod2.bin"
    "--compare $me7 me7/8D0907551M-0002-16bit-kfzw.bin"
    "--compare --maps me7/8D0907551M.xdf $me7 me7/8D0907551M-0002-map-5120.bin"
    "--compare --maps me7/8D0907551M.xdf --json $me7 me7/8D0907551M-0002-map-5120-b.bin"
    "--compare --maps gearbox/GS20.xdf gearbox/GS20-base.bin gearbox/GS20-mod1.bin"
    "--compare --maps gearbox/GS20.xdf $me7 me7/8D0907551M-0002-map-5120.bin"
    "--find-maps --json $me7 med17/8S0907404L-0001.bin edc17/EDC17CP42.bin"
    "--find-maps me7-more/4Z7907551R.bin"
    "-r --csv me7-more"
    "-r --csv --checksums me7 gearbox"
    "-r --include *.BIN --checksums me7"
    "$work/soubory/zkouška-č.bin"
    "--json $work/soubory/zkouška-č.bin"
    "-r --csv $work/soubory"
    "me7/missing.bin"
    "--json me7/missing.bin $me7"
    "me7"
    "--compare me7 $me7"
)

failures=0
for command in "${commands[@]}"; do
    read -ra arguments <<<"$command"
    for side in linux windows; do
        set +e
        if [[ $side == linux ]]; then
            (cd "$firmware" && "$linux" "${arguments[@]}") >"$work/$side.out" 2>"$work/$side.err"
        else
            (cd "$firmware" && wine "$windows" "${arguments[@]}") >"$work/$side.out" 2>"$work/$side.err"
        fi
        echo $? >"$work/$side.status"
        set -e
    done
    for stream in out err status; do
        if ! cmp -s "$work/linux.$stream" "$work/windows.$stream"; then
            echo "DIFFERS ($stream): kvarnol-id $command"
            diff <(od -c "$work/linux.$stream") <(od -c "$work/windows.$stream") | head -8 || true
            failures=$((failures + 1))
        fi
    done
done
# A batch ends its worker threads: ten times over, never a crash on the
# way out, never an output cut short.
set +e
(cd "$firmware" && "$linux" -r --checksums me7-more) >"$work/batch.linux" 2>&1
expected=$?
set -e
for run in $(seq 10); do
    set +e
    (cd "$firmware" && wine "$windows" -r --checksums me7-more) >"$work/batch.windows" 2>&1
    status=$?
    set -e
    if ((status != expected)) || ! cmp -s "$work/batch.linux" "$work/batch.windows"; then
        echo "DIFFERS: batch run $run ended with status $status"
        failures=$((failures + 1))
    fi
done

echo "${#commands[@]} commands and 10 batches, $failures differences"
((failures == 0))
