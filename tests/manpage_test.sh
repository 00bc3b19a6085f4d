#!/usr/bin/env bash
# The manual pages render without a single warning, and each names every option that its
# program's --help lists, so a page cannot fall behind as options grow.
#   manpage_test.sh MANDIR BUILDDIR PAGE...      (PAGE: sjgrep, sjre, scdconv, fromv075tov08)
set -uo pipefail
mandir=$1 builddir=$2
shift 2
export LC_ALL=C.UTF-8
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

program_of() {
    local p
    for p in "$builddir/cli/$1" "$builddir/app/$1"; do
        [ -x "$p" ] && { echo "$p"; return; }
    done
}

# The options a help text names: words that begin with - or -- and a letter, standing alone
# (after a blank, "[", "(", "|" or ","), as in "-c, --count" or "[--year YEAR]".
options_in() {
    grep -oE '(^|[][ (|,])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[][ (|,]//' | sort -u
}

for page in "$@"; do
    source="$mandir/$page.1"
    # -k: the pages hold Japanese (UTF-8); -ww: every warning; wide lines and no hyphenation,
    # so no option is split across lines.
    warnings=$(groff -man -k -Tutf8 -ww -z "$source" 2>&1)
    [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
    text=$(groff -man -k -Tutf8 -ww -rLL=200n -rHY=0 -P-cbou "$source" 2>/dev/null)
    grep -q "^NAME" <<<"$text" || fail "$page.1 has no NAME section"

    program=$(program_of "$page")
    [ -n "$program" ] || { fail "$page: no program built"; continue; }
    # The usage that --help prints (or, from a program that does not know --help yet, the usage
    # of its error message).
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help 2>&1)
    options=$(options_in <<<"$help")
    [ -n "$options" ] || fail "$page --help names no option"
    for option in $options; do
        grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" <<<"$text" ||
            fail "$page.1 does not name $option (listed by $page --help)"
    done
    echo "checked $page.1: $(wc -w <<<"$options") options from --help"
done
[ "$failures" -eq 0 ]
