#!/usr/bin/env bash
# Sets Kvarnol up where needed, builds it and runs every test without a display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
ctest --preset default
