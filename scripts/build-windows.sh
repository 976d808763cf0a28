#!/usr/bin/env bash
# Builds Kvarnol for 64-bit Windows on Debian 12, from Debian's packages and
# sources alone, and leaves in dist/ the zip and the installer:
#   kvarnol-VERSION-win64.zip, kvarnol-VERSION-win64-setup.exe
#
# The libraries Kvarnol uses and Qt are built from Debian's source packages
# with mingw-w64 into a cache outside the checkout
# ($KVARNOL_WINDOWS_CACHE, by default /var/cache/kvarnol-windows), each once:
# only a new machine pays for Qt. Kvarnol itself is built in build-windows/.
# Run as root, the script installs the Debian packages it needs; otherwise
# it prints the one apt-get line to run first.
#
#   scripts/build-windows.sh            the programs, the zip and the installer
#   scripts/build-windows.sh --tests    the same and the tests for Windows
#   scripts/build-windows.sh --fetch    only the Debian packages and sources
#                                       (what needs apt and the network)
#   scripts/build-windows.sh --libraries  only those and the libraries and Qt
#                                       in the cache
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${KVARNOL_WINDOWS_CACHE:-/var/cache/kvarnol-windows}"
build="$root/build-windows"
jobs="$(nproc)"
triplet=x86_64-w64-mingw32
toolchain="$root/cmake/mingw-w64.cmake"
with_tests=OFF
stop_after=
case "${1:-}" in
--tests) with_tests=ON ;;
--fetch) stop_after=sources ;;
--libraries) stop_after=libraries ;;
"") ;;
*)
    echo "usage: build-windows.sh [--tests | --fetch | --libraries]" >&2
    exit 2
    ;;
esac

log() { printf 'build-windows: %s %s\n' "$(date +%T)" "$*" >&2; }

source "$root/scripts/debian-sources.sh"

# Whether the part `$1`, built from `$2`, is in the cache already.
built() { [[ -f $cache/stamps/$1 && $(cat "$cache/stamps/$1") == "$2" ]]; }
mark_built() { mkdir -p "$cache/stamps" && echo "$2" >"$cache/stamps/$1"; }

deps="$cache/deps"

build_libdeflate() {
    local source
    source="$(unpacked_source libdeflate)"
    built libdeflate "$source" && return
    log "libdeflate"
    make -C "$source" -j"$jobs" CC="$triplet-gcc-posix" AR="$triplet-ar" libdeflatestatic.lib >&2
    install -D -m 644 "$source/libdeflate.h" "$deps/include/libdeflate.h"
    install -D -m 644 "$source/libdeflatestatic.lib" "$deps/lib/libdeflate.a"
    install -D -m 644 "$source/debian/copyright" "$deps/licences/libdeflate.txt"
    mark_built libdeflate "$source"
}

# A library with a CMake build of its own: source folder, then its options.
build_with_cmake() {
    local name=$1 source=$2
    shift 2
    built "$name" "$source" && return
    log "$name"
    rm -rf "$cache/build/$name"
    cmake -G Ninja -S "$source" -B "$cache/build/$name" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" >&2
    cmake --build "$cache/build/$name" --parallel "$jobs" >&2
    cmake --install "$cache/build/$name" >&2
    mark_built "$name" "$source"
}

build_pugixml() {
    local source
    source="$(unpacked_source pugixml)"
    build_with_cmake pugixml "$source"
    install -D -m 644 "$source/debian/copyright" "$deps/licences/pugixml.txt"
}

build_muparser() {
    local source
    source="$(unpacked_source muparser)"
    build_with_cmake muparser "$source" -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF
    install -D -m 644 "$source/debian/copyright" "$deps/licences/muparser.txt"
}

# GoogleTest as Debian ships its source, for the tests built for Windows.
build_googletest() {
    build_with_cmake googletest /usr/src/googletest
}

# OpenSSL's libcrypto alone (the signature check's MD5 and big numbers),
# static, for the mingw64 target.
build_openssl() {
    local source
    source="$(unpacked_source openssl)"
    built openssl "$source" && return
    log "OpenSSL's libcrypto"
    rm -rf "$cache/build/openssl"
    mkdir -p "$cache/build/openssl"
    (cd "$cache/build/openssl" &&
        "$source/Configure" mingw64 --cross-compile-prefix="$triplet-" \
            --prefix="$deps" --libdir=lib no-shared no-tests no-module \
            no-engine no-dso no-async no-ui-console CC=gcc-posix >&2 &&
        make -j"$jobs" build_generated >&2 &&
        make -j"$jobs" libcrypto.a >&2 &&
        install -D -m 644 libcrypto.a "$deps/lib/libcrypto.a" &&
        mkdir -p "$deps/include" &&
        cp -r "$source/include/openssl" "$deps/include/" &&
        cp include/openssl/*.h "$deps/include/openssl/")
    install -D -m 644 "$source/debian/copyright" "$deps/licences/openssl.txt"
    mark_built openssl "$source"
}

# CLI11 and nlohmann-json are headers: Debian's own, with their CMake
# files, beside the built libraries (the system's include folder is
# Linux's and stays out of a Windows build).
copy_header_libraries() {
    rm -rf "$deps/include/CLI" "$deps/include/nlohmann"
    cp -r /usr/include/CLI /usr/include/nlohmann "$deps/include/"
    mkdir -p "$deps/share/cmake"
    cp -r /usr/share/cmake/CLI11 /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
    install -D -m 644 /usr/share/doc/libcli11-dev/copyright "$deps/licences/cli11.txt"
    install -D -m 644 /usr/share/doc/nlohmann-json3-dev/copyright "$deps/licences/nlohmann-json.txt"
}

# Qt's base (Core, Gui, Widgets) from Debian's qt6-base source, with the
# host's own Qt tools (moc, rcc, uic). What Kvarnol does not use is left
# out; Debian's source lacks the tablet library, and dynamic OpenGL is
# built unless OpenGL is refused as an input.
build_qt() {
    local source
    source="$(unpacked_source qt6-base)"
    local options=(
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
        -DFEATURE_testlib=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
        -DFEATURE_vulkan=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_tabletevent=OFF
        -DFEATURE_icu=OFF -DFEATURE_freetype=OFF
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
        -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF
    )
    # The stamp names the options too: other options, another Qt.
    local made_from="$source ${options[*]}"
    built qt "$made_from" && return
    log "Qt (about 35 minutes on 2 cores)"
    rm -rf "$cache/build/qt" "$cache/qt"
    cmake -G Ninja -S "$source" -B "$cache/build/qt" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$cache/qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        "${options[@]}" >&2
    cmake --build "$cache/build/qt" --parallel "$jobs" >&2
    cmake --install "$cache/build/qt" >&2
    install -D -m 644 "$source/debian/copyright" "$cache/qt/licences/qt.txt"
    install -D -m 644 "$source/LICENSES/LGPL-3.0-only.txt" "$cache/qt/licences/qt-lgpl-3.0.txt"
    rm -rf "$cache/build/qt"
    mark_built qt "$made_from"
}

build_kvarnol() {
    log "Kvarnol"
    cmake -G Ninja -S "$root" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$deps;$cache/qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DBUILD_TESTING="$with_tests" >&2
    cmake --build "$build" --parallel "$jobs" >&2
}

"$root/scripts/install-packages.sh" "$root/scripts/windows-packages.txt"
enable_source_packages qt6-base || exit 1
mkdir -p "$cache/src" "$cache/build"
for package in libdeflate pugixml muparser openssl qt6-base; do
    unpacked_source "$package" >/dev/null
done
[[ $stop_after == sources ]] && exit 0
build_libdeflate
build_pugixml
build_muparser
build_openssl
build_googletest
copy_header_libraries
build_qt
[[ $stop_after == libraries ]] && exit 0
build_kvarnol
"$root/packaging/windows/make-packages.sh" "$build" "$cache/qt" "$deps/licences" "$root/dist"
