#!/bin/bash
# Times `kvarnol-id --type me7 FILE` beside `grep -c -a -F ME7 FILE`, the
# plainest search for the same marker, and measures the peak memory of
# kvarnol-id with GNU time (Debian package "time"). Uses hyperfine when it
# is installed, else a loop with bash's `time`. Given a FOLDER instead, times
# the batch: `kvarnol-id -r FOLDER` (every type, as by default) beside
# `grep -r -c -a -F ME7 FOLDER`.
#
#   bench/compare_with_grep.sh FILE|FOLDER
#
# KVARNOL_ID names the binary (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id beside this folder); RUNS the runs per command.
# scan_bench --keep FOLDER writes suitable files, make_batch_folder FOLDER a
# suitable folder (200 files of 2 MiB).
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 FILE|FOLDER" >&2
    exit 2
fi
file=$1
runs=${RUNS:-10}

find_kvarnol_id() {
    if [[ -n ${KVARNOL_ID:-} ]]; then
        echo "$KVARNOL_ID"
    elif command -v kvarnol-id >/dev/null; then
        command -v kvarnol-id
    else
        echo "$(dirname "$0")/../build/cli/kvarnol-id"
    fi
}
kvarnol_id=$(find_kvarnol_id)
[[ -x $kvarnol_id ]] || { echo "kvarnol-id not found: $kvarnol_id (set KVARNOL_ID)" >&2; exit 2; }

if [[ -d $file ]]; then
    kvarnol_command=("$kvarnol_id" -r "$file")
    grep_command=(grep -r -c -a -F ME7 "$file")
else
    kvarnol_command=("$kvarnol_id" --type me7 "$file")
    grep_command=(grep -c -a -F ME7 "$file")
fi
kvarnol_name="${kvarnol_command[*]:1}"
grep_name="${grep_command[*]:0:5}"

# GNU grep stops at its first match when its output goes to /dev/null, so
# the output goes to a file instead, for both commands alike.
output=$(mktemp)
trap 'rm -f "$output"' EXIT

# Wall seconds of one run of a command.
wall_seconds() {
    local TIMEFORMAT=%R
    { time "$@" >"$output" 2>&1 || true; } 2>&1
}

# The median of the numbers on standard input, seconds turned milliseconds.
median_milliseconds() {
    sort -n | awk '{ t[NR] = $1 }
        END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f\n", m * 1000 }'
}

echo "== Time, $runs runs each, on $file ($(du -sb "$file" | cut -f1) bytes)"
if command -v hyperfine >/dev/null; then
    # Both commands exit 1 when they find nothing: that is no failure here.
    hyperfine --shell=none --output=pipe --warmup 2 --runs "$runs" --ignore-failure \
        "$(printf '%q ' "${kvarnol_command[@]}")" "$(printf '%q ' "${grep_command[@]}")"
else
    # One run each to bring the file into the page cache, then turn about,
    # so that a change in the machine's speed meets both commands alike.
    wall_seconds "${kvarnol_command[@]}" >/dev/null
    wall_seconds "${grep_command[@]}" >/dev/null
    kvarnol_times=() grep_times=()
    for ((run = 0; run < runs; run++)); do
        kvarnol_times+=("$(wall_seconds "${kvarnol_command[@]}")")
        grep_times+=("$(wall_seconds "${grep_command[@]}")")
    done
    kvarnol_ms=$(printf '%s\n' "${kvarnol_times[@]}" | median_milliseconds)
    grep_ms=$(printf '%s\n' "${grep_times[@]}" | median_milliseconds)
    echo "kvarnol-id ${kvarnol_name%% $file}   median ${kvarnol_ms} ms"
    echo "${grep_name}   median ${grep_ms} ms"
    awk -v k="$kvarnol_ms" -v g="$grep_ms" 'BEGIN { printf "ratio kvarnol-id / grep  %.2f\n", k / g }'
fi

# Peak resident memory in KiB; the command's own exit status does not matter.
peak_kib() {
    { /usr/bin/time -v "$@" 2>&1 >"$output" || true; } |
        awk -F': ' '/Maximum resident set size/ { print $2 }'
}

echo "== Peak memory (maximum resident set size)"
echo "kvarnol-id ${kvarnol_name%% $file}   $(peak_kib "${kvarnol_command[@]}") KiB"
echo "${grep_name}   $(peak_kib "${grep_command[@]}") KiB"
