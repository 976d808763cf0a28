#!/usr/bin/env bash
# Builds, from Debian's source package, the libraries that Kvarnol's Linux
# programs link statically, into build-deps/linux/ (found by CMake before
# the system's own): muparser, without OpenMP. Debian's shared muparser
# brings the shared C++ runtime and OpenMP's with it, which the dynamic
# loader maps and relocates at every start of kvarnol-id (about 1.5 of its
# 3.5 ms), however little a run has to do. Each library is built once.
#
# Where the source cannot be fetched (no deb-src lines and not root, no
# network), it says so and leaves the choice to the build: the system's
# shared muparser, which works the same.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="$root/build-deps"
prefix="$cache/linux"

log() { printf 'build-linux-libraries: %s %s\n' "$(date +%T)" "$*" >&2; }
source "$root/scripts/debian-sources.sh"

if ! enable_source_packages muparser || ! source="$(unpacked_source muparser)"; then
    log "muparser is taken from the system instead"
    exit 0
fi
stamp="$prefix/.muparser-built-from"
if [[ -f $stamp && $(cat "$stamp") == "$source" ]]; then
    exit 0
fi
log "muparser"
rm -rf "$cache/build/muparser"
cmake -G Ninja -S "$source" -B "$cache/build/muparser" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF >&2
cmake --build "$cache/build/muparser" >&2
cmake --install "$cache/build/muparser" >&2
echo "$source" >"$stamp"
