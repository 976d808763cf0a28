#!/usr/bin/env bash
# Installs the Debian packages Kvarnol needs that are missing, then
# configures and builds it in build/ (the preset default, CMakePresets.json).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/install-packages.sh" "$root/scripts/debian-packages.txt"

cd "$root"
cmake --preset default
cmake --build --preset default
