#!/usr/bin/env bash
# The manual pages render without a single warning, and each names every option that its
# program's --help lists, so a page cannot fall behind as options grow. A page's Japanese
# translation, MANDIR/ja/PAGE.1, is checked the same way when there is one.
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
    for p in "$builddir/cli/$1" "$builddir/qt/$1"; do
        [ -x "$p" ] && { echo "$p"; return; }
    done
}

# The options a help text names: words that begin with - or -- and a letter, standing alone
# (after a blank, "[", "(", "|" or ","), as in "-c, --count" or "[--year YEAR]".
options_in() {
    grep -oE '(^|[][ (|,])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[][ (|,]//' | sort -u
}

# check_page SOURCE SHOWN NAME-HEADING OPTIONS: renders the page and looks for each option.
check_page() {
    local source=$1 shown=$2 heading=$3 options=$4 warnings text option
    # -k: the pages hold Japanese (UTF-8); -ww: every warning (the full rendering too, which
    # also warns of lines it cannot adjust); wide lines and no hyphenation, so no option is
    # split across lines.
    warnings=$(groff -man -k -Tutf8 -ww -z "$source" 2>&1; groff -man -k -Tutf8 -ww "$source" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$shown renders with warnings: $warnings"
    text=$(groff -man -k -Tutf8 -ww -rLL=200n -rHY=0 -P-cbou "$source" 2>/dev/null)
    grep -q "^$heading" <<<"$text" || fail "$shown has no $heading section"
    for option in $options; do
        grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" <<<"$text" ||
            fail "$shown does not name $option (listed by --help)"
    done
    echo "checked $shown: $(wc -w <<<"$options") options from --help"
}

for page in "$@"; do
    program=$(program_of "$page")
    [ -n "$program" ] || { fail "$page: no program built"; continue; }
    # The usage that --help prints (or, from a program that does not know --help yet, the usage
    # of its error message), in English: the options are the same words in every language.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C "$program" --help 2>&1)
    options=$(options_in <<<"$help")
    [ -n "$options" ] || fail "$page --help names no option"
    check_page "$mandir/$page.1" "$page.1" NAME "$options"
    if [ -f "$mandir/ja/$page.1" ]; then
        check_page "$mandir/ja/$page.1" "ja/$page.1" 名前 "$options"
    fi
done
[ "$failures" -eq 0 ]
