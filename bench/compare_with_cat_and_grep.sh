#!/bin/bash
# Times kvarnol-id beside the plainest tools that read the same bytes, in
# turns (A B C ... A B C ...), and prints each command's median wall time
# and its ratio to grep and to cat, and its median processor time (user
# plus system); then the peak memory of each kvarnol-id command, measured
# with GNU time (Debian package "time").
#
#   bench/compare_with_cat_and_grep.sh [--checksums] [--cpus LIST] FILE
#       kvarnol-id FILE, --all FILE and --type me7 FILE beside
#       grep -c -a -F ME7 FILE and cat FILE > /dev/null
#   bench/compare_with_cat_and_grep.sh [--checksums] [--cpus LIST] FOLDER
#       kvarnol-id -r FOLDER beside grep -r -c -a -F ME7 FOLDER
#
# --checksums gives kvarnol-id --checksums (each failing ME7 checksum
# named). --cpus runs every command, kvarnol-id and the tools alike, on the
# processors LIST only (taskset -c LIST, Debian package util-linux), for
# instance 0,1 for two processors: kvarnol-id scans a folder on a thread
# per processor it may run on.
#
# The output of kvarnol-id and grep goes to a pipe: GNU grep stops at its
# first match when its output is /dev/null. cat writes to /dev/null.
# KVARNOL_ID names the binary (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id beside this folder); RUNS the rounds (default 21).
# build/bench/scan_bench --keep FOLDER writes suitable files,
# build/bench/make_batch_folder FOLDER a suitable folder,
# bench/make_real_me7_folder.sh one of real ME7 images.
set -euo pipefail
source "$(dirname "$0")/side_by_side.sh"

usage() {
    echo "usage: $0 [--checksums] [--cpus LIST] FILE|FOLDER" >&2
    exit 2
}

kvarnol_options=""
cpus=""
pinned=""
while [[ $# -gt 1 ]]; do
    case $1 in
    --checksums) kvarnol_options+=" --checksums"; shift ;;
    --cpus) [[ $# -gt 2 ]] || usage; cpus=$2; pinned="taskset -c $(printf %q "$2") "; shift 2 ;;
    *) usage ;;
    esac
done
[[ $# -eq 1 && $1 != -* ]] || usage
target=$1
runs=${RUNS:-21}
kvarnol_id="$pinned$(find_kvarnol_id)$kvarnol_options"

# Each command as one line of shell; its output goes to the pipe on fd 3.
if [[ -d $target ]]; then
    commands=("kvarnol-id -r$kvarnol_options" "grep -r -c -a -F ME7")
    lines=("$kvarnol_id -r $(printf %q "$target") >&3"
           "${pinned}grep -r -c -a -F ME7 $(printf %q "$target") >&3")
else
    commands=("kvarnol-id$kvarnol_options" "kvarnol-id --all" "kvarnol-id --type me7"
              "grep -c -a -F ME7" "cat > /dev/null")
    file=$(printf %q "$target")
    lines=("$kvarnol_id $file >&3" "$kvarnol_id --all $file >&3"
           "$kvarnol_id --type me7 $file >&3"
           "${pinned}grep -c -a -F ME7 $file >&3" "${pinned}cat $file > /dev/null")
fi

open_pipe_reader
time_in_turns "$runs"

where="$target ($(du -sb "$target" | cut -f1) bytes)${cpus:+, on processors $cpus}"
echo "== Median of $runs rounds in turn, on $where"
echo "   load average after the runs (1, 5, 15 minutes): $(cut -d' ' -f1-3 /proc/loadavg)"
grep_index=$((${#commands[@]} > 2 ? 3 : 1))
for i in "${!lines[@]}"; do
    printf '%-28s %8s ms wall  %5s x grep' "${commands[$i]}" "${medians[$i]}" \
        "$(ratio "${medians[$i]}" "${medians[$grep_index]}")"
    if ((${#commands[@]} > 2)); then
        printf '   %5s x cat' "$(ratio "${medians[$i]}" "${medians[4]}")"
    fi
    printf '   %8s ms processor\n' "${cpu_medians[$i]}"
done

echo "== Peak memory (maximum resident set size)"
for i in "${!lines[@]}"; do
    [[ ${commands[$i]} == kvarnol-id* ]] || continue
    printf '%-28s %8s KiB\n' "${commands[$i]}" "$(peak_kib "${lines[$i]}")"
done
