#!/bin/bash
# Makes a folder of real 1 MiB ME7 images for timing kvarnol-id -r beside
# grep (bench/compare_with_cat_and_grep.sh DEST): each .bin file of SOURCE
# copied COPIES times (default 40) into DEST, which is created. The images
# are not the project's: SOURCE is where they are kept (for instance the
# folder of real firmware beside the checkout, its me7/ folder), and DEST
# belongs outside the project.
#
#   bench/make_real_me7_folder.sh ../shared/real-firmware/me7 /tmp/me7-folder 40
#   bench/compare_with_cat_and_grep.sh --checksums --cpus 0,1 /tmp/me7-folder
set -euo pipefail

if [[ $# -lt 2 || $# -gt 3 ]]; then
    echo "usage: $0 SOURCE DEST [COPIES]" >&2
    exit 2
fi
source_folder=$1
dest=$2
copies=${3:-40}

shopt -s nullglob nocaseglob
images=("$source_folder"/*.bin)
if ((${#images[@]} == 0)); then
    echo "$0: no .bin file in $source_folder" >&2
    exit 2
fi
mkdir -p "$dest"
for image in "${images[@]}"; do
    name=$(basename "$image" .bin)
    for ((copy = 1; copy <= copies; copy++)); do
        cp "$image" "$dest/$name-$copy.bin"
    done
done
echo "$dest: $((${#images[@]} * copies)) files"
