#!/bin/bash
# Times the reading of a map definition beside xmllint --noout, which only
# parses the XML, and kvarnol-id --compare --maps beside kvarnol-id
# --compare alone: in turns (A B C D ... A B C D ...), each command's median
# wall time; the ratio of the reading to xmllint's parse, and what --maps
# adds to --compare beside what the reading takes. Then the peak memory:
# the reading's, measured by read_map_definition itself beside a run that
# reads nothing, and that of each command, measured with GNU time (Debian
# package "time").
#
#   bench/compare_map_reading.sh DEFINITION ORIGINAL TUNED
#
# build/bench/make_map_definition FOLDER writes a definition of about
# 3.5 MB and two 1 MiB files. READ_MAP_DEFINITION names the reading's
# program (default: build/bench/read_map_definition beside this folder),
# KVARNOL_ID kvarnol-id (default: kvarnol-id on the PATH, else
# build/cli/kvarnol-id); RUNS the rounds (default 21). xmllint comes with
# Debian's libxml2-utils package.
set -euo pipefail
source "$(dirname "$0")/side_by_side.sh"

if [[ $# -ne 3 ]]; then
    echo "usage: $0 DEFINITION ORIGINAL TUNED" >&2
    exit 2
fi
definition=$(printf %q "$1")
original=$(printf %q "$2")
tuned=$(printf %q "$3")
runs=${RUNS:-21}
kvarnol_id=$(find_kvarnol_id)
reader=${READ_MAP_DEFINITION:-"$(dirname "$0")/../build/bench/read_map_definition"}
[[ -x $reader ]] || { echo "read_map_definition not found: $reader" >&2; exit 2; }
command -v xmllint >/dev/null || { echo "xmllint not found (libxml2-utils)" >&2; exit 2; }

commands=("read_map_definition" "xmllint --noout" "kvarnol-id --compare --maps"
          "kvarnol-id --compare")
lines=("$reader $definition >&3"
       "xmllint --noout $definition"
       "$kvarnol_id --compare --maps $definition $original $tuned >&3"
       "$kvarnol_id --compare $original $tuned >&3")

open_pipe_reader
time_in_turns "$runs"

size=$(stat -c %s "$1")
echo "== Wall time, median of $runs rounds in turn, on $1 ($size bytes)"
for i in "${!lines[@]}"; do
    printf '%-30s %9s ms\n' "${commands[$i]}" "${medians[$i]}"
done
added=$(awk -v a="${medians[2]}" -v b="${medians[3]}" 'BEGIN { printf "%.2f", a - b }')
echo "reading / xmllint --noout:          $(ratio "${medians[0]}" "${medians[1]}")"
echo "--maps adds $added ms to --compare:  $(ratio "$added" "${medians[0]}") x the reading"

echo "== Peak memory (maximum resident set size)"
read_kib=$("$reader" --peak "$1" | awk '/^peak/ { print $2 }')
none_kib=$("$reader" --peak --without-reading "$1" | awk '/^peak/ { print $2 }')
reading_kib=$((read_kib - none_kib))
printf 'reading the definition         %9s KiB (%s KiB beside %s KiB): %s x its size\n' \
    "$reading_kib" "$read_kib" "$none_kib" "$(ratio $((reading_kib * 1024)) "$size")"
for i in "${!lines[@]}"; do
    printf '%-30s %9s KiB\n' "${commands[$i]}" "$(peak_kib "${lines[$i]}")"
done
