#!/usr/bin/env bash
# Loads the bash completions of kvarnol-id and kvarnol as bash-completion
# loads them, from a data folder of their own, and asks them what they
# complete: options, the values of --type, files and folders. The options
# offered are those that kvarnol-id --help names, and each --type value is
# one that kvarnol-id takes.
# Usage: check_bash_completion.sh COMPLETIONS_FOLDER KVARNOL_ID
completions="$(realpath "$1")"
kvarnol_id="$(realpath "$2")"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

bash_completion=/usr/share/bash-completion/bash_completion
[[ -f $bash_completion ]] || {
    echo "FAIL: $bash_completion is missing: install the Debian package bash-completion" >&2
    exit 1
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/share/bash-completion/completions" "$work/files/folder"
cp "$completions/kvarnol-id" "$completions/kvarnol" "$work/share/bash-completion/completions/"
touch "$work/files/unit.bin" "$work/files/name with blanks.BIN" "$work/files/-dash.bin" \
    "$work/files/maps.xdf"

# shellcheck disable=SC1090
source "$bash_completion"
export XDG_DATA_DIRS="$work/share"
for command in kvarnol-id kvarnol; do
    __load_completion "$command" || fail "bash-completion finds no completion for $command"
done

# What the completion offers at the end of a command line, one a line,
# sorted. The line is split into words as readline splits it: at blanks,
# and "=" a word of its own.
completions_of() {
    local line="$1" function
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$line"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    function="$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\).*/\1/p')"
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect "WHAT IT OFFERS, one a line" "COMMAND LINE"
expect() {
    local expected="$1" line="$2" actual
    actual="$(completions_of "$line")"
    [[ $actual == "$expected" ]] ||
        fail "'$line' completes to [${actual//$'\n'/ }], not [${expected//$'\n'/ }]"
}

cd "$work/files" || exit 1
files=$'-dash.bin\nfolder\nmaps.xdf\nname with blanks.BIN\nunit.bin'
types=$'auto\nedc\nmarelli\nme7\nsiemens'

expect "$files" "kvarnol-id "
expect "$files" "kvarnol-id --json --compare "
expect "$files" "kvarnol-id --type me7 "
expect "name with blanks.BIN" "kvarnol-id -r na"
expect "folder" "kvarnol-id fo"
expect "$types" "kvarnol-id --type "
expect $'marelli\nme7' "kvarnol-id --type m"
expect "me7" "kvarnol-id --type=me"
expect "" "kvarnol-id --context "
expect "" "kvarnol-id --include "
expect $'--cells\n--checksums\n--compare\n--context\n--csv' "kvarnol-id --c"
expect $'--ranges\n--recursive\n--require-checksums' "kvarnol-id --compare --r"
expect "-dash.bin" "kvarnol-id -- -d"
expect "$files" "kvarnol "
expect "unit.bin" "kvarnol un"
expect $'--help\n--help-all' "kvarnol --he"
expect $'folder\nmaps.xdf' "kvarnol --maps "

# Every option of the help, and no other; every type that it offers works.
help_options="$("$kvarnol_id" --help | sed -n '/^Options:/,/^$/p' |
    sed -n 's/^  \(-[a-z],\)\{0,1\}\(--[a-z-]*\).*/\1\2/p' | tr ',' '\n' | LC_ALL=C sort)"
[[ -n $help_options ]] || fail "kvarnol-id --help names no option"
expect "$help_options" "kvarnol-id -"
for type in $types; do
    "$kvarnol_id" --type "$type" unit.bin >/dev/null 2>&1
    (($? != 2)) || fail "kvarnol-id refuses --type $type, which the completion offers"
done

((failures == 0)) || exit 1
echo "OK: the completions of kvarnol-id and kvarnol"
