#!/usr/bin/env bash
# Installs the Debian packages Kvarnol needs that are missing, builds the
# libraries it links statically (build-linux-libraries.sh), then
# configures and builds it in build/ (the preset default, CMakePresets.json).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-packages.sh" "$root/scripts/debian-packages.txt"
"$root/scripts/build-linux-libraries.sh"

cd "$root"
cmake --preset default
cmake --build --preset default
