#!/usr/bin/env bash
# Sets Kvarnol up where needed, builds it and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
exec "$root/build/app/kvarnol" "$@"
