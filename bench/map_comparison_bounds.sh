#!/bin/bash
# The memory and time that kvarnol-id --compare --maps takes over the
# extreme definitions of make_map_definition (--shape large-tables,
# linked-axes, equations), each beside the same run with the folder's
# empty.xdf, measured with GNU time (Debian package "time"): wall time and
# peak memory (maximum resident set size), and the peak above the empty
# definition's as a multiple of the definition's size.
#
#   bench/map_comparison_bounds.sh FOLDER...
#
# Each FOLDER is one that make_map_definition FOLDER --shape SHAPE wrote.
# KVARNOL_ID names kvarnol-id (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id); further options for it go in KVARNOL_ID_OPTIONS
# (for example --json or --cells).
set -euo pipefail
source "$(dirname "$0")/side_by_side.sh"

if [[ $# -lt 1 ]]; then
    echo "usage: $0 FOLDER..." >&2
    exit 2
fi
kvarnol_id=$(find_kvarnol_id)
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time not found (package time)" >&2; exit 2; }
read -ra options <<<"${KVARNOL_ID_OPTIONS:-}"

# "SECONDS KIB" of one run of kvarnol-id --compare --maps DEFINITION.
measure() {
    local folder="$1" definition="$2" status=0
    /usr/bin/time -f '%e %M' -o "$folder/.time" "$kvarnol_id" --compare --maps "$definition" \
        "${options[@]}" "$folder/original.bin" "$folder/tuned.bin" >/dev/null || status=$?
    # Exit status 1 is files that differ, what these are.
    ((status <= 1)) || { echo "kvarnol-id failed ($status) on $definition" >&2; exit 2; }
    tail -n 1 "$folder/.time"
    rm -f "$folder/.time"
}

printf '%-14s %10s %8s %12s %12s %14s\n' folder definition seconds 'peak KiB' 'empty KiB' \
    'above / size'
for folder in "$@"; do
    size=$(stat -c %s "$folder/definition.xdf")
    read -r seconds peak < <(measure "$folder" "$folder/definition.xdf")
    read -r _ empty < <(measure "$folder" "$folder/empty.xdf")
    printf '%-14s %10s %8s %12s %12s %14s\n' "$(basename "$folder")" "$size" "$seconds" "$peak" \
        "$empty" "$(awk -v p="$peak" -v e="$empty" -v s="$size" \
            'BEGIN { printf "%.2f", (p - e) * 1024 / s }')"
done
