#!/bin/bash
# Times kvarnol-id beside the plainest tools that read the same bytes, in
# turns (A B C ... A B C ...), and prints each command's median wall time
# and its ratio to grep and to cat; then the peak memory of each
# kvarnol-id command, measured with GNU time (Debian package "time").
#
#   bench/compare_with_cat_and_grep.sh FILE     kvarnol-id FILE, --all FILE and --type me7 FILE
#                                               beside grep -c -a -F ME7 FILE and cat FILE > /dev/null
#   bench/compare_with_cat_and_grep.sh FOLDER   kvarnol-id -r FOLDER beside grep -r -c -a -F ME7 FOLDER
#
# The output of kvarnol-id and grep goes to a pipe: GNU grep stops at its
# first match when its output is /dev/null. cat writes to /dev/null.
# KVARNOL_ID names the binary (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id beside this folder); RUNS the rounds (default 21).
# build/bench/scan_bench --keep FOLDER writes suitable files,
# build/bench/make_batch_folder FOLDER a suitable folder.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 FILE|FOLDER" >&2
    exit 2
fi
target=$1
runs=${RUNS:-21}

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

# Each command as one line of shell; its output goes to the pipe on fd 3.
if [[ -d $target ]]; then
    commands=("kvarnol-id -r" "grep -r -c -a -F ME7")
    lines=("$kvarnol_id -r $(printf %q "$target") >&3"
           "grep -r -c -a -F ME7 $(printf %q "$target") >&3")
else
    commands=("kvarnol-id" "kvarnol-id --all" "kvarnol-id --type me7" "grep -c -a -F ME7" "cat > /dev/null")
    file=$(printf %q "$target")
    lines=("$kvarnol_id $file >&3" "$kvarnol_id --all $file >&3" "$kvarnol_id --type me7 $file >&3"
           "grep -c -a -F ME7 $file >&3" "cat $file > /dev/null")
fi

# A reader that outlives every command, so that each writes to a pipe.
exec 3> >(cat > /dev/null)

# Wall seconds of one run, to the microsecond; exit statuses do not matter here.
wall_seconds() {
    local start=$EPOCHREALTIME
    eval "$1" || true
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

declare -A times
for line in "${lines[@]}"; do wall_seconds "$line" >/dev/null; done # into the page cache
for ((run = 0; run < runs; run++)); do
    for i in "${!lines[@]}"; do
        times[$i]+="$(wall_seconds "${lines[$i]}") "
    done
done

median_ms() {
    tr ' ' '\n' | grep . | sort -n |
        awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.2f", m * 1000 }'
}

echo "== Wall time, median of $runs rounds in turn, on $target ($(du -sb "$target" | cut -f1) bytes)"
declare -A medians
for i in "${!lines[@]}"; do medians[$i]=$(echo "${times[$i]}" | median_ms); done
grep_index=$((${#commands[@]} > 2 ? 3 : 1))
for i in "${!lines[@]}"; do
    printf '%-24s %8s ms   %5s x grep' "${commands[$i]}" "${medians[$i]}" \
        "$(awk -v a="${medians[$i]}" -v b="${medians[$grep_index]}" 'BEGIN { printf "%.2f", a / b }')"
    if ((${#commands[@]} > 2)); then
        printf '   %5s x cat' "$(awk -v a="${medians[$i]}" -v b="${medians[4]}" 'BEGIN { printf "%.2f", a / b }')"
    fi
    echo
done

echo "== Peak memory (maximum resident set size)"
for i in "${!lines[@]}"; do
    [[ ${commands[$i]} == kvarnol-id* ]] || continue
    peak=$( { /usr/bin/time -v bash -c "exec 3>/dev/null; exec ${lines[$i]}" 2>&1 >/dev/null || true; } |
        awk -F': ' '/Maximum resident set size/ { print $2 }')
    printf '%-24s %8s KiB\n' "${commands[$i]}" "$peak"
done
