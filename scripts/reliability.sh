#!/usr/bin/env bash
# The second round of tests, after ./scripts/test.sh:
#  1. the whole test suite once more, built with AddressSanitizer and
#     UndefinedBehaviorSanitizer, stopping at the first report (the preset
#     sanitize, in build-asan/);
#  2. the engine's and the window model's tests with ThreadSanitizer: the
#     engine reads the second of two compared files on a thread of its own,
#     the model runs the user's actions on its own thread while the window
#     takes copies of what it shows (the preset thread, in build-tsan/);
#  3. a short run of the differential fuzzer (the search core against the
#     reference model of the tests) from the committed corpus, then a
#     shorter one of the check of ME7 checksums (20 s) from its own, and
#     one of the reading of map definitions (20 s) from its own (the preset
#     fuzz, in build-fuzz/).
# Either failing fails the script. Usage: scripts/reliability.sh [FUZZ_SECONDS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fuzz_seconds="${1:-60}"
cd "$root"

echo "== Test suite with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize

echo "== The engine's and the window model's threads with ThreadSanitizer"
cmake --preset thread
cmake --build --preset thread
ctest --preset thread

echo "== Differential fuzzing for ${fuzz_seconds} s"
cmake --preset fuzz
cmake --build --preset fuzz
# The sanitizers' options of the test preset sanitize, for the fuzzer too.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
# New inputs go to scratch folders: the committed corpora stay as they are.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Runs one fuzz target from its committed corpus; a failing input is kept
# in build-fuzz/.
fuzz() {
    local target="$1" corpus="$2" seconds="$3"
    shift 3
    mkdir -p "$scratch/$target"
    if ! "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" \
        -artifact_prefix="$scratch/$target/" -print_final_stats=1 "$@" \
        "$scratch/$target" "$root/fuzz/$corpus"; then
        for crash in "$scratch/$target"/crash-* "$scratch/$target"/leak-* \
            "$scratch/$target"/timeout-*; do
            [[ -e "$crash" ]] && echo "Failing input kept as $root/build-fuzz/$(basename "$crash")" &&
                cp "$crash" "$root/build-fuzz/"
        done
        exit 1
    fi
}

fuzz scan_fuzzer corpus "$fuzz_seconds" -max_len=12000 -dict="$root/fuzz/scan.dict"

echo "== Fuzzing the check of ME7 checksums for 20 s"
fuzz me7_checksum_fuzzer me7-corpus 20

echo "== Fuzzing the reading of map definitions for 20 s"
fuzz xdf_fuzzer xdf-corpus 20 -dict="$root/fuzz/xdf.dict"
