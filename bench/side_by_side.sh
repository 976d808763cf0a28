# What the benchmark scripts share; source it from bash. They time shell
# command lines in turns (A B C ... A B C ...) and report each one's median
# wall time and peak memory. A command line writes what it prints to fd 3:
# open_pipe_reader makes that a pipe, since GNU grep stops at its first
# match when its output is /dev/null, and a pipe is how output is read.

# The kvarnol-id to time: $KVARNOL_ID, else kvarnol-id on the PATH, else
# build/cli/kvarnol-id beside this folder.
find_kvarnol_id() {
    local found
    if [[ -n ${KVARNOL_ID:-} ]]; then
        found=$KVARNOL_ID
    elif command -v kvarnol-id >/dev/null; then
        found=$(command -v kvarnol-id)
    else
        found="$(dirname "${BASH_SOURCE[0]}")/../build/cli/kvarnol-id"
    fi
    [[ -x $found ]] || { echo "kvarnol-id not found: $found (set KVARNOL_ID)" >&2; exit 2; }
    echo "$found"
}

# fd 3 becomes a pipe with a reader that outlives every command.
open_pipe_reader() {
    exec 3> >(cat > /dev/null)
}

# Wall seconds of one run of the shell line $1, to the microsecond; exit
# statuses do not matter here. With a file named in $2, the run's processor
# time (user and system, its children's included, to the millisecond, as
# bash's `time` tells it) is added to that file as "USER SYSTEM".
wall_seconds() {
    local start=$EPOCHREALTIME
    if [[ -n ${2:-} ]]; then
        local TIMEFORMAT='%3U %3S'
        { time eval "$1" 2>&4 || true; } 4>&2 2>>"$2"
    else
        eval "$1" || true
    fi
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }'
}

median_ms() {
    tr ' ' '\n' | grep . | sort -n |
        awk '{ t[NR] = $1 } END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.2f", m * 1000 }'
}

# Runs each line of the array `lines` once (into the page cache), then $1
# rounds of all of them in turns; sets `medians` to each line's median
# wall time in ms, and `cpu_medians` to its median processor time (user
# plus system) in ms.
time_in_turns() {
    local runs=$1 run i cpu_folder
    local -A times
    cpu_folder=$(mktemp -d)
    for i in "${!lines[@]}"; do wall_seconds "${lines[$i]}" >/dev/null; done
    for ((run = 0; run < runs; run++)); do
        for i in "${!lines[@]}"; do
            times[$i]+="$(wall_seconds "${lines[$i]}" "$cpu_folder/$i") "
        done
    done
    medians=()
    cpu_medians=()
    for i in "${!lines[@]}"; do
        medians[$i]=$(echo "${times[$i]}" | median_ms)
        cpu_medians[$i]=$(awk '{ print $1 + $2 }' "$cpu_folder/$i" | median_ms)
    done
    rm -r "$cpu_folder"
}

# "A / B" to two decimals.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# Maximum resident set size in KiB of the shell line $1 (its fd 3 is
# /dev/null), measured with GNU time (Debian package "time").
peak_kib() {
    { /usr/bin/time -v bash -c "exec 3>/dev/null; exec $1" 2>&1 >/dev/null || true; } |
        awk -F': ' '/Maximum resident set size/ { print $2 }'
}
