#!/bin/bash
# Times kvarnol-id --compare on two files beside cmp -l, which prints one
# line per differing byte, cat, which only reads both files, and two cats
# that read them at the same time: in turns
# (A B C ... A B C ...), each command's median wall time and its ratio to
# cmp -l and to cat; then the peak memory of kvarnol-id --compare, measured
# with GNU time (Debian package "time").
#
#   bench/compare_two_files.sh ORIGINAL TUNED
#
# The output of kvarnol-id and cmp goes to a pipe; cat writes to /dev/null.
# KVARNOL_ID names the binary (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id beside this folder); RUNS the rounds (default 21).
# build/bench/make_tuned_pair FOLDER writes a suitable pair of 80 MiB,
# build/bench/make_tuned_pair --sparse --mib 1024 FOLDER one of 1 GiB.
set -euo pipefail
source "$(dirname "$0")/side_by_side.sh"

if [[ $# -ne 2 ]]; then
    echo "usage: $0 ORIGINAL TUNED" >&2
    exit 2
fi
original=$(printf %q "$1")
tuned=$(printf %q "$2")
runs=${RUNS:-21}
kvarnol_id=$(find_kvarnol_id)

# The last line reads both files at once, one cat each: the least that any
# reading of the two on two cores can take.
commands=("kvarnol-id --json --compare" "kvarnol-id --compare" "cmp -l" "cat > /dev/null"
          "cat & cat > /dev/null")
lines=("$kvarnol_id --json --compare $original $tuned >&3"
       "$kvarnol_id --compare $original $tuned >&3"
       "cmp -l $original $tuned >&3"
       "cat $original $tuned > /dev/null"
       "cat $original > /dev/null & cat $tuned > /dev/null; wait \$!")
cmp_index=2
cat_index=3

open_pipe_reader
time_in_turns "$runs"

echo "== Wall time, median of $runs rounds in turn, on $1 and $2" \
    "($(stat -c %s "$1") and $(stat -c %s "$2") bytes, $(cmp -l "$1" "$2" | wc -l) differing)"
for i in "${!lines[@]}"; do
    printf '%-28s %9s ms   %5s x cmp -l   %5s x cat\n' "${commands[$i]}" "${medians[$i]}" \
        "$(ratio "${medians[$i]}" "${medians[$cmp_index]}")" \
        "$(ratio "${medians[$i]}" "${medians[$cat_index]}")"
done

echo "== Peak memory (maximum resident set size)"
for i in 0 1; do
    printf '%-28s %9s KiB\n' "${commands[$i]}" "$(peak_kib "${lines[$i]}")"
done
