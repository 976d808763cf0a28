#!/usr/bin/env bash
# Gathers the built Windows programs with what they need at run time and
# makes the zip and the installer of them:
#   make-packages.sh BUILD QT LICENCES DIST
# BUILD is the Windows build folder, QT the Windows Qt's prefix, LICENCES
# the licences of the libraries built in, DIST where the two packages go.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)" qt=$2 licences=$3 dist=$4
mkdir -p "$dist"
dist="$(cd "$dist" && pwd)"
triplet=x86_64-w64-mingw32
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
name="kvarnol-$version-win64"
stage="$build/package/Kvarnol"

rm -rf "$build/package"
mkdir -p "$stage"/{platforms,imageformats,translations,fonts,licences}

# The programs, and the runtime and Qt DLLs the window links.
install -m 755 "$build/kvarnol.exe" "$build/kvarnol-id.exe" "$stage/"
"$triplet-strip" "$stage/kvarnol.exe" "$stage/kvarnol-id.exe"
runtime=/usr/lib/gcc/$triplet/12-posix
install -m 644 "$runtime/libstdc++-6.dll" "$runtime/libgcc_s_seh-1.dll" \
    "/usr/$triplet/lib/libwinpthread-1.dll" "$stage/"
install -m 644 "$qt"/bin/Qt6{Core,Gui,Widgets}.dll "$stage/"
install -m 644 "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
# The start picture is a JPEG; PNG is Qt's own.
install -m 644 "$qt/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"
find "$stage" -name '*.dll' -exec "$triplet-strip" --strip-unneeded {} +
install -m 644 /usr/share/qt6/translations/qtbase_cs.qm "$stage/translations/"
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage/qt.conf"

# Windows has no DejaVu: the window's font comes along.
dejavu=/usr/share/fonts/truetype/dejavu
install -m 644 "$dejavu"/DejaVuSansCondensed{,-Bold,-Oblique,-BoldOblique}.ttf \
    "$dejavu"/DejaVuSans{,-Bold}.ttf "$stage/fonts/"

# The program's icon, for the installer and the shortcut.
convert "$root/resources/MAINICON.png" -define icon:auto-resize=48,32,16 "$stage/kvarnol.ico"

install -m 644 "$root/LICENSE" "$stage/licences/kvarnol.txt"
install -m 644 "$licences"/*.txt "$qt"/licences/*.txt "$stage/licences/"
install -m 644 /usr/share/doc/fonts-dejavu-core/copyright "$stage/licences/dejavu-fonts.txt"
install -m 644 /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
install -m 644 /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64-runtime.txt"

rm -f "$dist/$name.zip" "$dist/$name-setup.exe"
(cd "$build/package" && zip -q -r -X -9 "$dist/$name.zip" Kvarnol)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$dist/$name-setup.exe" \
    "$here/kvarnol.nsi"
echo "$dist/$name.zip"
echo "$dist/$name-setup.exe"
