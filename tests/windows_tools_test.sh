#!/usr/bin/env bash
# The Windows tools against the Linux tools: scdconv, sjgrep and sjre of the Windows build, run
# under Wine, on the same inputs as the Linux build's, must give the same day files (byte for
# byte), the same standard output, the same exit status and - where no path of the system shows
# in it - the same standard error. Also what only a run under Wine can show: Japanese file and
# folder names on the command line, a run stopped by Ctrl-C, and a run that waits for the
# folder's lock (and --no-wait that does not).
#
#   tests/windows_tools_test.sh [LINUX_BUILD [WINDOWS_BUILD]]    # default: build, build-windows
#
# Both builds must be there (scripts/test makes them). WINEPREFIX names the Wine prefix (default:
# WINDOWS_BUILD/wine, made when missing); a wine server is started for it and left running
# ("wineserver -k" ends it); the locale ja_JP.UTF-8 must exist, so that Wine takes the ANSI code
# page 932. One line per check, "ok NAME" or "FAIL NAME" with the
# differences below it, and the figures at the end: "windows tools: N checks, N failed".
#
# How the two sides run: the Linux tools under LC_ALL=C; the Windows ones under LANG=ja_JP.UTF-8
# with LC_MESSAGES=C - English messages like the Linux side's, and Wine's code page 932, so that
# what they print to a pipe arrives as CP932 (as on a Japanese Windows) and is turned into UTF-8
# before the comparison (with --bytes standard output is raw on both sides and compared as it
# is). Each check copies the inputs into a folder of each side, runs there, and compares the
# folders afterwards; the lock's own file (.scdconv.lock, Windows only) is left out.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX_BUILD=$(cd "${1:-$ROOT/build}" && pwd)
WINDOWS_BUILD=$(cd "${2:-$ROOT/build-windows}" && pwd)
export WINEPREFIX=${WINEPREFIX:-$WINDOWS_BUILD/wine}
export WINEDEBUG=-all
WINE=${WINE:-/usr/lib/wine/wine64}
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)

for tool in scdconv sjgrep sjre; do
    if [ ! -x "$LINUX_BUILD/cli/$tool" ] || [ ! -f "$WINDOWS_BUILD/cli/$tool.exe" ]; then
        echo "FAIL $tool: build $LINUX_BUILD and $WINDOWS_BUILD first"
        echo "windows tools: 1 checks, 1 failed"
        exit 1
    fi
done
# shellcheck source=scripts/lib.sh
source "$ROOT/scripts/lib.sh"
start_wine >/dev/null 2>&1  # one server for every run below; scripts/test shuts it

work=$(mktemp -d)
holder=
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
passed=0
failed=0

pass() {
    echo "ok $1"
    passed=$((passed + 1))
}

# fail NAME FILE...: the check failed; the files say how.
fail() {
    echo "FAIL $1"
    shift
    local file
    for file in "$@"; do sed 's/^/    /' "$file" | head -n 40; done
    failed=$((failed + 1))
}

to_cp932() { iconv -f UTF-8 -t CP932; }

# The Windows path of a Linux one, as Wine shows it (drive Z: is /).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# replace FROM TO: every FROM in standard input becomes TO (no pattern characters).
replace() {
    FROM=$1 TO=$2 awk '{
        out = ""; rest = $0
        while ((i = index(rest, ENVIRON["FROM"])) > 0) {
            out = out substr(rest, 1, i - 1) ENVIRON["TO"]; rest = substr(rest, i + length(ENVIRON["FROM"]))
        }
        print out rest
    }'
}

# run SIDE TOOL ARGS...: runs the tool of the side (linux, windows) in $work/SIDE, standard
# input from $input (a file name) or empty; stdout, stderr and status into $work/SIDE.out,
# .err, .status.
run() {
    local side=$1 tool=$2
    shift 2
    local in=/dev/null
    [ -n "${input:-}" ] && in=$work/in/$input
    local colors_set=()
    [ -n "${colors:-}" ] && colors_set=("GREP_COLORS=$colors")
    # The messages' language: English, or Japanese with language=ja.
    local linux_locale=C windows_messages=(LC_MESSAGES=C)
    [ "${language:-}" = ja ] && linux_locale=ja_JP.UTF-8 windows_messages=()
    if [ "$side" = linux ]; then
        (cd "$work/linux" && env -u GREP_COLORS "${colors_set[@]}" LC_ALL=$linux_locale \
            "$LINUX_BUILD/cli/$tool" "$@" <"$in" >"$work/linux.out" 2>"$work/linux.err")
    else
        (cd "$work/windows" && env -u GREP_COLORS -u LC_ALL -u LC_MESSAGES "${colors_set[@]}" \
            LANG=ja_JP.UTF-8 "${windows_messages[@]}" "$WINE" "$WINDOWS_BUILD/cli/$tool.exe" "$@" \
            <"$in" >"$work/windows.out" 2>"$work/windows.err")
    fi
    echo $? >"$work/$side.status"
}

# The arguments as the Linux side gets them where the Windows side gets characters: in CP932
# (a raw pattern with --bytes, which Linux takes as bytes and Windows as the characters typed).
in_cp932() {
    local arg
    for arg in "$@"; do printf '%s\0' "$arg" | to_cp932; done
}

# What the Windows side printed, as the Linux side prints it: UTF-8 (unless raw), and the folder
# it ran in and the Windows separators of the paths below it as on Linux (in standard output too,
# which names the folder a conversion wrote into, unless raw).
normalise() {
    local raw=$1
    if [ "$raw" = raw ]; then
        cp "$work/windows.out" "$work/windows.out.utf8"
        cp "$work/linux.out" "$work/linux.out.utf8"
    else
        iconv -f CP932 -t UTF-8 <"$work/windows.out" 2>&1 |
            replace "$(windows_path "$work/windows")" "<dir>" |
            sed -E ':a; s#(<dir>[^"]*)\\#\1/#; ta' >"$work/windows.out.utf8"
        replace "$work/linux" "<dir>" <"$work/linux.out" >"$work/linux.out.utf8"
    fi
    iconv -f CP932 -t UTF-8 <"$work/windows.err" 2>&1 | replace "$(windows_path "$work/windows")" "<dir>" |
        sed -E ':a; s#(<dir>[^"]*)\\#\1/#; ta' >"$work/windows.err.utf8"
    replace "$work/linux" "<dir>" <"$work/linux.err" >"$work/linux.err.utf8"
    # With -r the walker names the files of a tree with the system's separator (tree\sub\c.txt):
    # only the name before the first ":" is changed, never a line's text (a CP932 character may
    # end in the byte of "\").
    [ "${names:-}" = tree ] || return 0
    local file
    for file in "$work/windows.out.utf8" "$work/windows.err.utf8"; do
        LC_ALL=C sed -E ':a; s#^((sjgrep: )?[^:]*)\\#\1/#; ta' "$file" >"$file.names" &&
            mv "$file.names" "$file"
    done
}

# check NAME TOOL ARGS...: both sides on fresh copies of the inputs (hard links: the tools never
# write into an existing file, they put new ones in its place). Set before the call:
# input=FILE (standard input), err=no (standard error not compared: it names system paths),
# colors=GREP_COLORS for both, raw=cp932 (the Linux side gets the arguments in CP932),
# language=ja (Japanese messages: the Linux catalog against the one built into the program).
check() {
    local name=$1
    shift
    rm -rf "$work/linux" "$work/windows"
    cp -al "$work/in" "$work/linux"
    cp -al "$work/in" "$work/windows"
    if [ "${raw:-}" = cp932 ]; then
        local linux_args=()
        mapfile -d '' linux_args < <(in_cp932 "$@")
        run linux "${linux_args[@]}"
    else
        run linux "$@"
    fi
    run windows "$@"
    local raw=text arg names=
    for arg in "$@"; do
        [ "$arg" = --bytes ] && raw=raw
        [[ "$arg" =~ ^-[a-zA-Z]*[rR] ]] && names=tree
    done
    names=$names normalise "$raw"
    local problems=()
    if ! cmp -s "$work/linux.status" "$work/windows.status"; then
        echo "exit status: linux $(cat "$work/linux.status"), windows $(cat "$work/windows.status")" >"$work/status.diff"
        problems+=("$work/status.diff")
    fi
    diff "$work/linux.out.utf8" "$work/windows.out.utf8" >"$work/out.diff" || problems+=("$work/out.diff")
    if [ "${err:-yes}" = yes ]; then
        diff "$work/linux.err.utf8" "$work/windows.err.utf8" >"$work/err.diff" || problems+=("$work/err.diff")
    fi
    # The runs kept for undo name their temporary files, which are random.
    diff -r --exclude=.scdconv.lock --exclude=.scdconv-runs "$work/linux" "$work/windows" \
        >"$work/files.diff" 2>&1 ||
        problems+=("$work/files.diff")
    if [ ${#problems[@]} -eq 0 ]; then
        pass "$name"
    elif [ -z "${retried:-}" ]; then
        # Wine now and then fails to start a program (status 1, nothing printed) while the
        # machine is busy: a check that fails is run once more, and counts only if it fails again.
        retried=yes check "$name" "$@"
    else
        fail "$name" "${problems[@]}"
    fi
}

# --- inputs: the fixtures of the tests, as files ---

make_inputs() {
    local in=$work/in
    mkdir -p "$in"
    cd "$in" || exit 1
    # Conversions (conversion_run_test, existing_day_files_test).
    printf '1/2/1996\t初詣\r\n3/15/1996\t会議\n3/15/1996\t歯医者\r4/1/1997\t入社式\r\n12/31/1996\t大晦日' | to_cp932 >old.scd
    { printf '//3//15\tx 1996\n03/5\ty 1996\n 3/15\tz 1996\n3/15/1996 memo\n'
      printf '12/24/1997\t1996年の反省会\n12/24/97\t1996年\n12/24/96\t1996年\n' | to_cp932; } >odd.scd
    printf '1/1/1996\tgood\n1/2/1996\tgood too\nmemo 1996 without a date\n1/3/1996\tnever\n' >bad.scd
    printf '1/1/1996\tgood\n2/30/1996\tnever\n' >nosuch.scd
    printf '1/1/1996\ta\n1/1/1996\tb\n2/30/1996\tc\n12/24/1997\t1996\nmemo 1996\n1/2/1996\td\n' >check.scd
    printf '1/1/1996\ta\n3/15/1996 memo\n3/16/1996\n1/2/1996\tb\n' >notab.scd
    printf '3/15/1996\t会議\r\n' >utf8.scd
    printf '\xEF\xBB\xBF3/15/1996\tx\r\n' >bom.scd
    printf '3/15/1996\tﾐｰﾃｨﾝｸﾞ　10:00\r\n' | to_cp932 >kana.scd
    printf '3/15/1996\tcaf\xC3\xA9\r\n' >twobyte.scd
    for line in $(seq 1 100); do
        printf '3/15/1996\t会議'
        [ "$line" -eq 7 ] && printf '会' | to_cp932
        printf '\r\n'
    done >nearly.scd
    printf '1/1/1997\tx\n' >none.scd
    : >empty.scd
    mkdir folder.scd
    "$LINUX_BUILD/bench/make_schedule" big.scd 3 >/dev/null
    mkdir -p 予定 && cp old.scd 予定/1996年.scd
    # Day folders met by a run: other content, the same content, leftovers, a file in the way.
    mkdir -p pre/1996 same left/1996 blocked
    printf 'older\r\n' >pre/1996/SCD19960102.dat
    printf 'kept\r\n' >pre/1996/SCD19960704.dat
    (cd same && LC_ALL=C "$LINUX_BUILD/cli/scdconv" ../old.scd >/dev/null)
    printf 'x' >left/1996/.SCD19960101.dat.k3x9q2ab
    printf 'x' >left/1996/notes.txt
    printf 'a file' >blocked/1996
    # sjgrep (sjgrep_options_test).
    printf '3/15/1996\t会議\r\nnothing\r\n１９９６年\r\n' | to_cp932 >a.scd
    printf '1996\n' >b.scd
    printf 'none\n' >c.scd
    printf 'x\ry\r\nz\0w\nlast x' >ends.scd
    printf '会議 議事\n会議室\nX会議\nab AB\nＡＢ ａｂ\n' | to_cp932 >w.scd
    seq 1 12 >n.scd
    printf 'a\0b\nc\na\n' >bin.scd
    printf 'nothing\r\n1996\n' >patterns.txt
    : >nopatterns.txt
    printf '表.\n表示\n表a\n' | to_cp932 >t.scd
    printf 'x1\ny\r\nx2' >stdin.txt
    # A tree of CP932 and UTF-8 files under Japanese names.
    mkdir -p tree/予定 tree/sub/deep
    printf '予定\n会議 ＡＢ\n' | to_cp932 >tree/会議.txt
    printf '\xEF\xBB\xBF会議 ab\r\nother\r\n' >tree/予定/メモ.txt
    printf 'x\nかいぎ カイギ 会議室\n' >tree/sub/c.txt
    printf 'abc 会議 z\n' | to_cp932 >tree/sub/deep/z.log
    printf 'x\0 会議\n' >tree/bin.dat
    # A UTF-8 line CP932 cannot hold whole: Windows prints "?" for the emoji where it converts
    # (to a pipe, in code page 932), both print the file's own bytes with --bytes.
    mkdir -p emoji && printf '会議 ab 😀\n' >emoji/e.txt
    cd "$ROOT" || exit 1
}

# --- the checks ---

scdconv_checks() {
    check "scdconv converts" scdconv old.scd
    check "scdconv --year 1997" scdconv --year 1997 old.scd
    check "scdconv no data for the year" scdconv --year 2001 old.scd
    check "scdconv -C new/out" scdconv -C new/out old.scd
    check "scdconv dates and other years" scdconv odd.scd
    check "scdconv bad date after good ones" scdconv bad.scd
    check "scdconv no such day" scdconv nosuch.scd
    check "scdconv record lines without a TAB" scdconv notab.scd
    check "scdconv half-width katakana" scdconv kana.scd
    check "scdconv two-byte UTF-8 sequences only" scdconv twobyte.scd
    check "scdconv a generated schedule, 1999" scdconv --year 1999 big.scd
    check "scdconv a generated schedule, 2005" scdconv --year 2005 -C out big.scd
    check "scdconv empty file" scdconv empty.scd
    check "scdconv other years only" scdconv none.scd
    check "scdconv -- FILE" scdconv -- old.scd
    check "scdconv --no-wait, nobody else" scdconv --no-wait old.scd
    check "scdconv replaces other content and says so" scdconv -C pre old.scd
    check "scdconv the same content again" scdconv -C same old.scd
    check "scdconv removes leftovers" scdconv -C left old.scd
    check "scdconv --check" scdconv --check check.scd
    check "scdconv --check a good file" scdconv --check old.scd
    check "scdconv --check -C elsewhere" scdconv --check -C elsewhere old.scd
    check "scdconv --check no data" scdconv --check --year 2001 old.scd
    check "scdconv --check warnings" scdconv --check notab.scd
    check "scdconv --check would replace" scdconv --check -C pre old.scd
    check "scdconv --check refused UTF-8" scdconv --check utf8.scd
    check "scdconv Japanese file and folder names" scdconv -C 予定 予定/1996年.scd
    check "scdconv --check Japanese file name" scdconv --check 予定/1996年.scd
    check "scdconv --help" scdconv --help
    check "scdconv --version" scdconv --version
    # Messages that name the file or folder by its full path: stdout, status and files only.
    err=no check "scdconv refused UTF-8" scdconv utf8.scd
    err=no check "scdconv refused byte order mark" scdconv bom.scd
    err=no check "scdconv refused nearly UTF-8" scdconv nearly.scd
    err=no check "scdconv missing file" scdconv missing.scd
    err=no check "scdconv a folder as the file" scdconv folder.scd
    err=no check "scdconv a file in the folder's place" scdconv -C blocked old.scd
    local args
    for args in "--year 1899" "--year 2101" "--year abc" "--year +1996" "--year １９９６" \
        "--bogus" "--year" "-C"; do
        # shellcheck disable=SC2086
        check "scdconv usage error $args" scdconv $args old.scd
    done
    check "scdconv usage error, two files" scdconv old.scd other.scd
    check "scdconv usage error, no file" scdconv
    check "scdconv usage error, -C \"\"" scdconv -C "" old.scd
}

sjgrep_checks() {
    local name args
    # The option table of sjgrep_options_test: one row a line, "NAME|ARGS" (ARGS split at
    # blanks, never expanded as file names); standard input comes from stdin.txt where the
    # row's ARGS end in "<".
    set -f
    while IFS='|' read -r name args; do
        [ -z "$name" ] && continue
        local stdin=
        if [[ $args == *"<" ]]; then stdin=stdin.txt args=${args%<}; fi
        # shellcheck disable=SC2086
        input=$stdin check "sjgrep $name" sjgrep $args
    done <<'EOF'
plain|1996 a.scd
several files|1996 a.scd b.scd c.scd
no line|2001 a.scd
options after the operands|1996 a.scd -c
-- before a pattern with -|-c -- - a.scd
-c|-c 1996 a.scd
-c, several files|-c 1996 a.scd b.scd c.scd
-c --fuzzy|-c --fuzzy 1996 a.scd
-c, no line|-c 2001 a.scd empty.scd
-cv|-cv 1996 a.scd
-cv --fuzzy|-vc --fuzzy 1996 a.scd
-cq|-cq 1996 a.scd
-v|-v 1996 a.scd
-v --fuzzy|-v --fuzzy 1996 a.scd
-v --bytes|-v --bytes 1996 a.scd
-v, every line matches|-v 1996 b.scd
-v, line ends|-av x ends.scd
-v, empty file|-v x empty.scd
-v, several files|-v 1996 b.scd c.scd
-l|-l 1996 a.scd b.scd c.scd
-l, no file|-l 2001 a.scd
-L|-L 1996 a.scd c.scd empty.scd
-L, no line selected|-L 2001 c.scd
-lv|-lv 1996 b.scd a.scd
-Lv|-Lv 1996 b.scd a.scd
-cl|-cl 1996 a.scd c.scd
-lL|-lL 1996 a.scd c.scd
-l --fuzzy|-l --fuzzy １９９６ b.scd c.scd
-H|-H 1996 b.scd
-h|-h 1996 a.scd b.scd
-cH|-cH 1996 b.scd
-Hh|-Hh 1996 b.scd c.scd
missing file|1996 a.scd missing.scd b.scd
-s|-s 1996 a.scd missing.scd b.scd
-c, missing file|-c 1996 missing.scd b.scd
-L, missing file|-L 1996 missing.scd c.scd
-q|-q 1996 a.scd
-q, no line|-q 2001 a.scd
-q, a line after an error|-q 1996 missing.scd b.scd
-qs, only an error|-qs 1996 missing.scd c.scd
-qv|-qv 1996 b.scd a.scd
no FILE|x<
-|x -<
- among files|x c.scd -<
-v -|-v x - b.scd<
-c -|-c x - c.scd<
-cv, no FILE|-cv x<
-L -|-L y -<
-n|-n 1996 b.scd
-N|-N 1996 a.scd b.scd
-Nn|-Nn 1996 b.scd
-e twice|-e nothing -e 1996 a.scd
-e with a leading -|-e -x c.scd
-f|-f patterns.txt a.scd
-f, empty file|-f nopatterns.txt a.scd
-F|-F 1.9 b.scd n.scd
-F, special characters|-F -e ( -e 96 b.scd
-E|-E 19|20 b.scd
-i, ASCII|-i aB w.scd
-i, full width|-i ａＢ w.scd
-i, a class as written|-io [a]b w.scd
-i keeps two-byte characters whole|-i 表A t.scd
-F keeps two-byte characters whole|-F 表. t.scd
-i -o|-io ab w.scd
-w, kanji|-w 会議 w.scd
-w -v|-wv 会議 w.scd
-w, a later bounded match|-wo 議.? w.scd
-x|-x 1|12 n.scd
-x with -e|-x -e 2 -e 1. n.scd
-o, several on a line|-o 議 w.scd
-o, leftmost-longest|-o 1+|11 n.scd
-o -v|-ov 1 n.scd
-m|-m2 1 n.scd
-m 0|-m 0 1 n.scd
-m -c|-c --max-count=2 1 n.scd
-m -v|-vm2 1 n.scd
-m -A|-m1 -A2 1 n.scd
-A|-A1 -e ^3 -e ^9 n.scd
-B|-B2 ^[45]$ n.scd
-C, groups that touch|-C1 ^[36]$ n.scd
-C, two files|-C1 ^2$ n.scd n.scd
-v with context|-v -B1 [0-9] n.scd c.scd
-c ignores context|-c -C3 12 n.scd
binary file|a bin.scd
binary file, -v|-v z bin.scd
binary file, -c|-c a bin.scd
binary file, -l|-l a bin.scd
-a|-a a bin.scd
--binary-files=text|--binary-files=text c bin.scd
-I|-I a bin.scd b.scd
-I -L|-I -L a bin.scd
--binary-files=without-match|--binary-files=without-match -c a bin.scd
--line-buffered|--line-buffered 1996 b.scd
--color=never|--color=never 1996 b.scd
--color off a pipe|--color 1996 b.scd
--color=always|--color=always -H 会 a.scd
--colour=always -o -A1|--colour=always -o -A1 ^(1|5)$ n.scd
--fuzzy|--fuzzy ３/15 a.scd
-r|-r 会議 tree
-r -c|-r -c 会議 tree
-r -l|-r -l ab tree
-r -L|-r -L 会議 tree
-r -o|-r -o 議.[^ ]+ tree
-r --fuzzy kana|-r -c --fuzzy かいぎ tree
-r --include|-r --include=*.txt 会議 tree
-r --exclude|-r --exclude=*.txt 会議 tree
-r --exclude-dir Japanese|-r --exclude-dir=予定 会議 tree
-r --encoding=cp932|-r --encoding=cp932 会議 tree
-r --bytes, ASCII pattern|-r --bytes ab tree
-r a file operand with a Japanese name|-r 会議 tree/会議.txt
-R|-R -n 会議 tree
-r with no operand|-r -l 議事
-r --bytes, a UTF-8 line CP932 cannot hold|-r --bytes ab emoji
--version|--version
--help|--help
unknown short option|-cQ 1996 a.scd
unknown long option|--count-all 1996 a.scd
ambiguous long option|--files 1996 a.scd
argument to an option without one|--count=3 1996 a.scd
abbreviated, with an argument|--cou=3 1996 a.scd
missing argument, short|1996 -m
missing argument, long|1996 --regexp
missing argument, abbreviated|1996 --reg
argument to a flag, empty|--invert-match= 1996 a.scd
-m needs a number|-m x 1996 a.scd
-A needs a number|-A -1 1996 a.scd
--binary-files type|--binary-files=foo 1996 a.scd
--color value|--color=sometimes 1996 a.scd
-f missing file|-f missing.txt a.scd
no PATTERN|-c
bad pattern|-c 19(6 a.scd
pattern error with Japanese|--fuzzy -- 会議) a.scd
EOF
    set +f
    colors='ms=4:ln=33:se=1' check "sjgrep GREP_COLORS" sjgrep --color=always -B1 ^2 n.scd
    # Raw CP932 patterns: Linux takes the bytes, Windows the characters of its command line.
    raw=cp932 check "sjgrep --bytes, a Japanese pattern" sjgrep --bytes -c 会 a.scd
    raw=cp932 check "sjgrep --bytes -v, a Japanese pattern" sjgrep -v --bytes 年 a.scd
    raw=cp932 check "sjgrep --bytes -r, a Japanese pattern" sjgrep -r --bytes 会議 tree
    raw=cp932 check "sjgrep --bytes, a pattern error" sjgrep --bytes 会議\) a.scd
}

# sjre's dumps are data: the same bytes on both systems, errors included.
sjre_checks() {
    local stage pattern
    for stage in tokens tree nfa dfa expand; do
        for pattern in 'a*' '[a-cb-d]' '漢' '(ab|b)c' '^abc$' '1996' 'ab[z-a]' 'a**' '(a' '\x41\t\101'; do
            check "sjre $stage $pattern" sjre "$stage" -- "$pattern"
        done
    done
    check "sjre dfa --grep" sjre dfa --grep '^abc'
    check "sjre expand --fuzzy" sjre expand --fuzzy 1996
    check "sjre expand --synonym" sjre expand --synonym 会議
    check "sjre tree --fuzzy" sjre tree --fuzzy b
    check "sjre expand --fuzzy, an error" sjre expand --fuzzy '[abc'
    check "sjre tree --bytes, ASCII" sjre tree --bytes -- '(ab'
    raw=cp932 check "sjre tokens --bytes, Japanese" sjre tokens --bytes 会
    raw=cp932 check "sjre tree --bytes, a Japanese error" sjre tree --bytes '会議)'
    raw=cp932 check "sjre expand --fuzzy --bytes" sjre expand --fuzzy --bytes 会
    check "sjre tokens -- -" sjre tokens -- -
    check "sjre DFA over its limit" sjre dfa '(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)'
    local args
    for args in "" "parse a" "tree" "tree a b" "tree -x a" "--help" "--version"; do
        # shellcheck disable=SC2086
        check "sjre usage: $args" sjre $args
    done
}

# The messages in Japanese: the Linux tools from the catalog built from po/ja.po and the
# system's texts of glibc, the Windows ones from the catalog built into the program and texts of
# their own.
japanese_checks() {
    local args
    language=ja check "Japanese: scdconv converts" scdconv old.scd
    language=ja check "Japanese: scdconv no data" scdconv --year 2001 old.scd
    language=ja check "Japanese: scdconv bad date" scdconv bad.scd
    language=ja check "Japanese: scdconv --check" scdconv --check check.scd
    language=ja check "Japanese: scdconv --check warnings" scdconv --check notab.scd
    language=ja check "Japanese: scdconv replaces" scdconv -C pre old.scd
    language=ja check "Japanese: scdconv usage error" scdconv --year 1899 old.scd
    language=ja check "Japanese: scdconv --help" scdconv --help
    language=ja check "Japanese: sjgrep missing file" sjgrep 1996 missing.scd b.scd
    language=ja check "Japanese: sjgrep standard input" sjgrep -c x - b.scd
    language=ja check "Japanese: sjgrep option error" sjgrep -cQ 1996 a.scd
    language=ja check "Japanese: sjgrep binary file" sjgrep a bin.scd
    language=ja check "Japanese: sjgrep pattern error" sjgrep '19(6' a.scd
    language=ja check "Japanese: sjgrep --help" sjgrep --help
    language=ja check "Japanese: sjre usage error" sjre tree -x
    language=ja check "Japanese: sjre --help" sjre --help
    language=ja err=no check "Japanese: scdconv missing file" scdconv missing.scd
}

# --- what only a run under Wine shows: Ctrl-C and the lock ---

# The Linux side's day files of a complete run, for what a stopped Windows run may write.
complete_run() {
    rm -rf "$work/complete" && mkdir "$work/complete"
    (cd "$work/complete" && LC_ALL=C "$LINUX_BUILD/cli/scdconv" "$@" >/dev/null 2>&1)
}

# Starts the Windows scdconv in $work/windows in the background; its process is $child.
start_windows() {
    (cd "$work/windows" && exec env -u LC_ALL LANG=ja_JP.UTF-8 LC_MESSAGES=C \
        "$WINE" "$WINDOWS_BUILD/cli/scdconv.exe" "$@" >"$work/windows.out" 2>"$work/windows.err") &
    child=$!
}

# wait_for SECONDS COMMAND...: polls the command every 20 ms until it succeeds; false at the end.
wait_for() {
    local tries=$(($1 * 50))
    shift
    while ! "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.02
    done
}

# Whether the process has read that many bytes (Wine reads files with pread, which moves no
# descriptor's offset; its own start reads about 3 MB).
has_read() { [ "$(awk '/^rchar:/ {print $2}' "/proc/$child/io" 2>/dev/null || echo 0)" -ge "$1" ]; }
says() { [[ $(iconv -f CP932 -t UTF-8 <"$work/windows.err" 2>/dev/null) == *"$1"* ]]; }
holds() { [ -s "$work/held" ]; }

# The folder is exactly as it was before (the lock's file and the runs kept for undo aside).
# Writes what differs to $work/stop.diff.
nothing_changed() {
    diff -r --exclude=.scdconv.lock --exclude=.scdconv-runs "$1" "$2" >"$work/stop.diff" 2>&1
}

# Ctrl-C: Wine turns SIGINT into CTRL_C_EVENT for the console handler (SetConsoleCtrlHandler) of
# a program busy reading: the run stops, exits with 130, changes no day file and says so. (A program blocked in a read of a pipe or a FIFO is not reached: Wine cannot
# cancel such a read, CancelSynchronousIo, so the stop waits for the writer.)
ctrl_c_check() {
    local name="scdconv stopped by Ctrl-C (SIGINT to the Wine process)"
    rm -rf "$work/windows" && mkdir -p "$work/windows/1996"
    # 120 MB: long enough to be still reading when the stop comes, on an idle machine too.
    local copy
    for copy in $(seq 40); do cat "$work/in/big.scd"; done >"$work/windows/long.scd"
    complete_run --year 1996 "$work/windows/long.scd"
    local day
    for day in SCD19960105.dat SCD19960610.dat SCD19961224.dat; do printf 'before\r\n' >"$work/windows/1996/$day"; done
    rm -rf "$work/before" && cp -a "$work/windows/1996" "$work/before"
    start_windows --year 1996 long.scd
    local stopped=no status
    wait_for 30 has_read 10000000 && kill -INT "$child" && stopped=yes
    # Wine now and then drops a SIGINT that comes while it is busy: press Ctrl-C again, as a
    # user would, until the run has ended (5 s at most).
    local again
    for again in $(seq 25); do
        sleep 0.2
        kill -0 "$child" 2>/dev/null || break
        kill -INT "$child" 2>/dev/null
    done
    wait "$child"
    status=$?
    {
        [ "$stopped" = yes ] || echo "the run ended before it could be stopped"
        [ "$status" -eq 130 ] || echo "exit status $status, not 130"
        says "The conversion was stopped" || echo "no message of the stop"
        says "No day file has been changed" || echo "no word that nothing was changed"
        nothing_changed "$work/before" "$work/windows/1996" || cat "$work/stop.diff"
    } >"$work/ctrl-c.diff" 2>&1
    if [ -s "$work/ctrl-c.diff" ]; then
        iconv -f CP932 -t UTF-8 <"$work/windows.err" >>"$work/ctrl-c.diff" 2>&1
        fail "$name" "$work/ctrl-c.diff"
    else
        pass "$name"
    fi
}

# The folder's lock held from Linux: Wine's LockFileEx honours the POSIX record locks (fcntl) of
# other processes on the lock file (not flock). Perl holds one on its first byte, as a second
# conversion would.
hold_lock() {
    : >"$work/held"
    perl -e '
        use Fcntl qw(F_SETLKW F_WRLCK SEEK_SET);
        open(my $f, "+>>", $ARGV[0]) or die "$ARGV[0]: $!";
        # struct flock on Linux x86-64: type, whence, start, length, pid.
        my $lock = pack("s s x4 q q l x4", F_WRLCK, SEEK_SET, 0, 1, 0);
        fcntl($f, F_SETLKW, $lock) or die "lock: $!";
        open(my $held, ">", $ARGV[1]); print $held "held\n"; close $held;
        sleep 120;' "$work/windows/1996/.scdconv.lock" "$work/held" &
    holder=$!
    wait_for 10 holds
}

lock_checks() {
    rm -rf "$work/windows" && cp -a "$work/in" "$work/windows" && mkdir -p "$work/windows/1996"
    complete_run "$work/windows/old.scd"
    hold_lock || echo "the lock could not be held" >"$work/lock.diff"

    # --no-wait: status 2 at once, nothing written.
    (cd "$work/windows" && env -u LC_ALL LANG=ja_JP.UTF-8 LC_MESSAGES=C \
        "$WINE" "$WINDOWS_BUILD/cli/scdconv.exe" --no-wait old.scd >"$work/windows.out" 2>"$work/windows.err")
    local status=$? name="scdconv --no-wait while another holds the folder's lock"
    if [ "$status" -eq 2 ] && says "Another conversion is writing into the folder" &&
        [ -z "$(ls "$work/windows/1996")" ]; then pass "$name"; else
        echo "exit status $status" >"$work/lock.diff"
        iconv -f CP932 -t UTF-8 <"$work/windows.err" >>"$work/lock.diff"
        fail "$name" "$work/lock.diff"
    fi

    # A run that waits, stopped by Ctrl-C while it waits: 130, nothing written.
    name="scdconv waiting for the lock, stopped by Ctrl-C"
    start_windows old.scd
    local waited=no
    wait_for 20 says "waiting for another conversion" && waited=yes
    kill -INT "$child"
    wait "$child"
    status=$?
    if [ "$waited" = yes ] && [ "$status" -eq 130 ] && [ -z "$(ls "$work/windows/1996")" ]; then
        pass "$name"
    else
        echo "waited: $waited, exit status $status" >"$work/lock.diff"
        ls "$work/windows/1996" >>"$work/lock.diff"
        fail "$name" "$work/lock.diff"
    fi

    # A run that waits until the lock is let go, then writes what the Linux run writes.
    name="scdconv waits for the lock, then converts"
    start_windows old.scd
    waited=no
    wait_for 20 says "waiting for another conversion" && waited=yes
    kill "$holder"
    wait "$holder" 2>/dev/null
    wait "$child"
    status=$?
    if [ "$waited" = yes ] && [ "$status" -eq 0 ] &&
        diff -r --exclude=.scdconv.lock --exclude=.scdconv-runs "$work/complete/1996" \
            "$work/windows/1996" >"$work/lock.diff" 2>&1; then
        pass "$name"
    else
        echo "waited: $waited, exit status $status" >>"$work/lock.diff"
        iconv -f CP932 -t UTF-8 <"$work/windows.err" >>"$work/lock.diff"
        fail "$name" "$work/lock.diff"
    fi
}

make_inputs
scdconv_checks
sjgrep_checks
sjre_checks
japanese_checks
ctrl_c_check
lock_checks
echo "windows tools: $((passed + failed)) checks, $failed failed"
[ "$failed" -eq 0 ]
