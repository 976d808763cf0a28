# Functions for the scripts that build libraries from Debian's source
# packages (sourced, not run). The caller sets `cache`, the folder whose
# src/ holds the unpacked sources, and defines log().

# apt-get source needs the source lines of the archive the binary packages
# come from; they are added beside the system's own, once. Fails, saying
# so, where they are missing and cannot be added (not root). `$1` names a
# package whose source must be listed.
enable_source_packages() {
    local list=/etc/apt/sources.list.d/kvarnol-sources.sources
    if apt-cache showsrc "$1" 2>/dev/null | grep -q '^Version:'; then
        return 0
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "Building $1 needs Debian's source packages: add deb-src lines for bookworm." >&2
        return 1
    fi
    cat >"$list" <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    apt-get update
}

# The source of Debian's package `$1`, unpacked with Debian's patches into
# $cache/src/PACKAGE-VERSION; prints that folder. The newest version that
# the archive still serves is taken: a mirror may list a version whose files
# it does not have (that version is not asked for again).
unpacked_source() {
    local package=$1 version folder
    mkdir -p "$cache/src"
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
        folder="$cache/src/$package-$version"
        if [[ -f $folder/.unpacked ]]; then
            echo "$folder"
            return
        fi
        [[ -f $folder.unserved ]] && continue
        local download="$cache/src/download-$package"
        rm -rf "$download" "$folder"
        mkdir -p "$download"
        if (cd "$download" && apt-get source --download-only "$package=$version" >&2); then
            dpkg-source -x "$download"/*.dsc "$folder" >&2
            rm -rf "$download"
            touch "$folder/.unpacked"
            echo "$folder"
            return
        fi
        log "$package $version is not served, trying an older version"
        rm -rf "$download"
        touch "$folder.unserved"
    done
    log "no source of $package could be fetched"
    exit 1
}
