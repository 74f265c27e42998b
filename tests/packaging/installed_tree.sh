#!/usr/bin/env bash
# The installed tree: `cmake --install` into a temporary prefix, then the programs run from
# there, and the menu entry, icon, metainfo and manual pages lie where the desktop and man
# look for them, name each other and the version rightly, and pass the validators present.
# Arguments: cmake, the build tree, the project's version.
set -uo pipefail
cmake=$1 build=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
share=$prefix/share
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
has() { command -v "$1" >/dev/null; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: install"; exit 1; }

# Every option the program's help names must be in its manual page, where roff writes
# each hyphen as \-.
check_manual() {
    local program=$1 help=$2 page=$share/man/man1/$1.1.gz option
    [ -f "$page" ] || { fail "$page missing"; return; }
    zcat "$page" | grep -q "^\.TH .*\"orvik-util $version\"" || fail "$page: not version $version"
    for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
        zcat "$page" | grep -qF -- "${option//-/\\-}" || fail "$page does not describe $option"
    done
    if has man; then
        local warnings
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    fi
}

check_program() {
    local program=$1 out
    out=$("$prefix/bin/$program" --version) || fail "$program --version failed"
    [ "$(sed -n 1p <<<"$out")" = "$program $version" ] || fail "$program --version: $out"
    grep -qE '^Qt [0-9]+\.[0-9]+' <<<"$out" || fail "$program --version names no Qt: $out"
    out=$("$prefix/bin/$program" --help) || fail "$program --help failed"
    grep -q "^Usage: $program " <<<"$out" || fail "$program --help: $out"
    check_manual "$program" "$out"
}

check_desktop_entry() {
    local entry=$share/applications/orvik-util.desktop exec icon
    [ -f "$entry" ] || { fail "$entry missing"; return; }
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$prefix/bin/$exec" ] || fail "menu entry starts '$exec', not installed"
    [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon '$icon' not installed"
    if has desktop-file-validate; then
        desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
    fi
}

check_metainfo() {
    local files=("$share"/metainfo/*.metainfo.xml) file launchable release
    [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || { fail "metainfo: ${files[*]}"; return; }
    file=${files[0]}
    launchable=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<.*/\1/p' "$file")
    [ -f "$share/applications/$launchable" ] || fail "metainfo launches '$launchable', not installed"
    release=$(grep -o -m1 '<release version="[^"]*"' "$file" | cut -d'"' -f2)
    [ "$release" = "$version" ] || fail "metainfo's newest release is '$release', not $version"
    if has appstreamcli; then
        local out
        out=$(appstreamcli validate --no-net "$file") || fail "appstreamcli validate: $out"
    fi
}

# The completion bash loads for orvik-cli offers its commands and a command's words.
check_completion() {
    local file=$share/bash-completion/completions/orvik-cli
    [ -f "$file" ] || { fail "$file missing"; return; }
    complete_words() {
        bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _orvik_cli
                 echo "${COMPREPLY[*]}"' _ "$file" "$@"
    }
    [ "$(complete_words orvik-cli se)" = "set" ] || fail "completion of 'se': $(complete_words orvik-cli se)"
    [ "$(complete_words orvik-cli output 1 f)" = "fix" ] ||
        fail "completion of 'output 1 f': $(complete_words orvik-cli output 1 f)"
}

check_changelog() {
    local log=$share/doc/orvik-util/changelog.gz
    zcat "$log" | head -1 | grep -qF "orvik-util ($version)" || fail "$log: not version $version"
    [ -f "$share/doc/orvik-util/copyright" ] || fail "copyright missing"
}

# The menu entry, the metainfo and the manual page name the product alike, in both languages
# where they have two.
check_product_name() {
    local entry=$share/applications/orvik-util.desktop file=("$share"/metainfo/*.metainfo.xml)
    local name name_ru
    name=$(sed -n 's/^Name=//p' "$entry")
    name_ru=$(sed -n 's/^Name\[ru\]=//p' "$entry")
    [ -n "$name" ] && [ -n "$name_ru" ] || { fail "menu entry without its names"; return; }
    grep -qF "<name>$name</name>" "${file[0]}" || fail "metainfo does not name '$name'"
    grep -qF "<name xml:lang=\"ru\">$name_ru</name>" "${file[0]}" ||
        fail "metainfo does not name '$name_ru'"
    zcat "$share/man/man1/orvik-util.1.gz" | sed -n '/^\.SH NAME/{n;p}' | grep -qF "$name" ||
        fail "manual page does not name '$name'"
}

check_program orvik-util
check_program orvik-cli
check_program orvik-sim
check_program orvik-gateway
[ -f "$prefix/lib/systemd/system/orvik-gateway.service" ] || fail "the gateway's unit missing"
[ -f "$share/doc/orvik-util/examples/gateway.conf" ] || fail "the gateway's example settings missing"
check_product_name
check_desktop_entry
check_metainfo
check_changelog
check_completion
[ "$failures" -eq 0 ] || exit 1
echo "PASS: installed tree"
