#!/usr/bin/env bash
# Installs those Debian packages named in the lists given (one a line,
# "#" comments) that are missing; without root it prints the one apt-get
# line to run instead and fails.
#   install-packages.sh LIST...
set -euo pipefail

mapfile -t packages < <(cat "$@" | grep -v -e '^#' -e '^[[:space:]]*$')
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

((${#missing[@]} == 0)) && exit 0
if [[ $(id -u) -ne 0 ]]; then
    echo "Kvarnol needs Debian packages that are not installed. Install them with:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
