#!/usr/bin/env bash
# The Windows packages of scripts/package-windows, checked under Wine in a new prefix of their
# own (build-windows/wine-package-test, made afresh each run and removed at the end):
#   the zip: its file list, CR LF and byte order marks of the text files, the licence, the help
#   file as in the sources, programs that need no MinGW DLL, are stripped, are console or GUI
#   programs as they should be and answer --version (the window program too);
#   the installer, run silently: the files in the per-user folder, the Apps & features values,
#   the window's Start-menu entry and the .scd file type (ProgID, icon, open command),
#   the user's PATH (the program found by name in a new session; still once after a second
#   install), the installed scdconv converting examples/sample.scd into the expected day files
#   (and the Linux build's, when build/cli/scdconv exists); an uninstaller copied elsewhere
#   removes nothing;
#   the silent uninstaller: every installed file and registry value gone, the Start-menu entry
#   and the .scd file type too; a .scd file type of another program's left alone by the install
#   and the uninstall (a table); PATH exactly as before
#   (a table of PATH values: none, REG_SZ, empty, a lone separator, edited after the install,
#   already holding the folder, too long to edit safely), the user's day folders untouched.
#   tests/windows_package_test.sh [ZIP SETUP]   (without arguments: runs scripts/package-windows)
# Prints "ok NAME" / "FAIL NAME" per check and "package-windows: N checks, N failed" last.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib.sh"
ensure_packages wine wine64 unzip locales binutils-mingw-w64-x86-64 >&2

checks=0
failures=()
check() {
    local what=$1
    shift
    checks=$((checks + 1))
    if "$@" >/dev/null 2>&1; then
        echo "ok $what"
    else
        echo "FAIL $what"
        failures+=("$what")
    fi
}
finish() {
    local what
    for what in "${failures[@]}"; do echo "failed: $what"; done
    echo "package-windows: $checks checks, ${#failures[@]} failed"
    [ ${#failures[@]} -eq 0 ]
    exit
}

scratch=$(mktemp -d)
prefix="$ROOT/build-windows/wine-package-test"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
cleanup() {
    WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null
    rm -rf "$scratch" "$prefix"
}
trap cleanup EXIT

# ---- The packages ---------------------------------------------------------------------------
if [ $# -eq 2 ]; then
    zip=$1 setup=$2
else
    mapfile -t made < <("$ROOT/scripts/package-windows" 2>"$scratch/package.log")
    zip=${made[0]:-} setup=${made[1]:-}
fi
if [ ! -f "$zip" ] || [ ! -f "$setup" ]; then
    cat "$scratch/package.log" 2>/dev/null
    echo "FAIL scripts/package-windows made both packages"
    checks=1 failures=(package)
    finish
fi
version=$(sed -nE 's/^project\([^ ]+ VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' "$ROOT/CMakeLists.txt")
name="fromv075tov08-$version-win64"
check "zip named for version $version" test "$(basename "$zip")" = "$name.zip"
check "installer named for version $version" \
    test "$(basename "$setup")" = "fromv075tov08-$version-setup.exe"

# ---- Wine: a new prefix, Japanese Windows (code page 932) ------------------------------------
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    mkdir -p "$scratch/locales"
    localedef -i ja_JP -f UTF-8 "$scratch/locales/ja_JP.UTF-8" >/dev/null 2>&1
    export LOCPATH="$scratch/locales"
fi
rm -rf "$prefix"
# win COMMAND...: runs a Windows program in the test's prefix. No Mono or Gecko is asked for, and
# winemenubuilder is off: the Start-menu entry and the file type stay in the prefix, with no menu
# entry or MIME type made for the Linux desktop.
# Under load Wine now and then fails to start a program: status 1 and not a byte written. Such a
# start is tried again (up to three times); a program that ran and failed always says something.
win_once() {
    env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
        LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 "$wine" "$@" </dev/null
}
win() {
    local attempt status
    for attempt in 1 2 3; do
        win_once "$@" >"$scratch/win.out" 2>"$scratch/win.err"
        status=$?
        [ "$status" -eq 1 ] && [ ! -s "$scratch/win.out" ] && [ ! -s "$scratch/win.err" ] || break
        settle
    done
    cat "$scratch/win.out"
    cat "$scratch/win.err" >&2
    return "$status"
}
# Waits until every program of the prefix has ended (the uninstaller goes on in a copy of itself).
settle() { WINEPREFIX="$prefix" "$wineserver" -w; }
win wineboot -i >/dev/null 2>&1
settle
localappdata=$(win cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
check "Wine prefix made" test -n "$localappdata"
[ -n "$localappdata" ] || finish
unix() { win winepath -u "$1" 2>/dev/null | tr -d '\r'; }
dir="$localappdata\\Programs\\fromv075tov08"
installed=$(unix "$dir")
documents=$(unix "$(win cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\\Documents")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\fromv075tov08'
classes='HKCU\Software\Classes'
progid=fromv075tov08.scd
start_menu=$(unix "$(win cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Microsoft\Windows\Start Menu\Programs")
shortcut="$start_menu/ソルベナデータファイル変換.lnk"

# reg_value KEY NAME: "TYPE:DATA" of a registry value; fails when there is none.
reg_value() {
    win reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -nE "s/^    $2    (REG_[A-Z_]+)(    (.*))?\$/\\1:\\3/p" | grep .
}
# set_path TYPE:DATA, or "-" for no value.
set_path() {
    if [ "$1" = - ]; then
        win reg delete 'HKCU\Environment' /v Path /f >/dev/null 2>&1
    else
        win reg add 'HKCU\Environment' /v Path /t "${1%%:*}" /d "${1#*:}" /f >/dev/null 2>&1
    fi
}
path_value() { reg_value 'HKCU\Environment' Path || echo -; }
# reg_default KEY: "TYPE:DATA" of a key's default value; fails when the key has none. reg writes
# the console's code page into a pipe (CP932 here, as the default value's name "(既定)"), and an
# unset default as "(値の設定なし)".
reg_default() {
    win reg query "$1" /ve 2>/dev/null | tr -d '\r' | iconv -f CP932 -t UTF-8 |
        sed -nE 's/^    [^ ]+    (REG_[A-Z_]+)(    (.*))?$/\1:\3/p' |
        grep -vE ':\((value not set|値の設定なし)\)$' | grep .
}
# scd_default: the data of .scd's default value for this user, or "-" for none.
scd_default() { local v; v=$(reg_default "$classes\.scd") && echo "${v#REG_SZ:}" || echo -; }
key_exists() { win reg query "$1" >/dev/null 2>&1; }

# ---- The zip ----------------------------------------------------------------------------------
expected_files=(LICENSE.txt README-en.txt README-ja.txt fromv075tov08.HLP fromv075tov08.exe
    scdconv.exe sjgrep.exe sjre.exe)
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
check "zip holds exactly its folder and ${#expected_files[@]} files" test "$listing" = \
    "$(printf '%s\n' "$name/" "${expected_files[@]/#/$name/}" | LC_ALL=C sort)"
unzip -q "$zip" -d "$scratch/zip"
folder="$scratch/zip/$name"
# A file of lines that all end in CR LF, the last one too.
crlf_only() { [ -s "$1" ] && ! grep -q $'[^\r]$' "$1" && ! grep -qx '' "$1"; }
not() { ! "$@"; }
for text in README-en.txt README-ja.txt LICENSE.txt; do
    check "$text: CR LF line ends only" crlf_only "$folder/$text"
    check "$text: names no unfilled @VERSION@" bash -c '! grep -q @VERSION@ "$1"' _ "$folder/$text"
done
for text in README-en.txt README-ja.txt; do
    check "$text: UTF-8 with a byte order mark" bash -c \
        '[ "$(head -c 3 "$1" | od -An -tx1 | tr -d " ")" = efbbbf ] && iconv -f UTF-8 -t UTF-8 "$1"' \
        _ "$folder/$text"
done
check "README-ja.txt is Japanese" grep -q 'アンインストール' "$folder/README-ja.txt"
check "README-en.txt names the exit statuses 130 and 143" \
    bash -c 'grep -q "130" "$1" && grep -q "143" "$1"' _ "$folder/README-en.txt"
check "LICENSE.txt: the Expat text and the copyright line of packaging/copyright" bash -c '
    tr -d "\r" <"$1" >"$3"
    grep -qx "Copyright (c) $(sed -n "s/^Copyright: //p" "$2" | head -n 1)" "$3" &&
    grep -q "^Permission is hereby granted, free of charge" "$3" &&
    grep -q "^SOFTWARE.$" "$3" && ! grep -q "^ \.$" "$3"' _ "$folder/LICENSE.txt" \
    "$ROOT/packaging/copyright" "$scratch/license"
check "help file as in the sources" cmp "$folder/fromv075tov08.HLP" "$ROOT/help/fromv075tov08.HLP"
# The programs and their subsystems: the terminal tools for the console, the window for the GUI.
while read -r tool subsystem; do
    check "$tool.exe: 64-bit, no MinGW runtime DLL beside it" bash -c '
        x86_64-w64-mingw32-objdump -p "$1" >"$2" && grep -q "^Magic.*20b" "$2" &&
        ! grep -iE "DLL Name: (lib|.*pthread|.*gcc|.*stdc)" "$2"' _ "$folder/$tool.exe" "$scratch/objdump"
    check "$tool.exe: a $subsystem program" bash -c \
        'x86_64-w64-mingw32-objdump -p "$1" | grep -qE "^Subsystem.*\($2\)"' _ "$folder/$tool.exe" \
        "$subsystem"
    check "$tool.exe: stripped (no symbol table)" bash -c \
        'f=$(x86_64-w64-mingw32-objdump -f "$1") && [ -n "$f" ] && ! grep -q HAS_SYMS <<<"$f"' _ \
        "$folder/$tool.exe"
    check "$tool.exe from the zip: --version" \
        test "$(win "$folder/$tool.exe" --version </dev/null 2>/dev/null | tr -d '\r')" = "$tool $version"
done <<'EOF'
scdconv Windows CUI
sjgrep Windows CUI
sjre Windows CUI
fromv075tov08 Windows GUI
EOF

# ---- The installer -----------------------------------------------------------------------------
# A PATH as Windows makes it for a new user (REG_EXPAND_SZ, a separator at its end).
windows_path='REG_EXPAND_SZ:%USERPROFILE%\AppData\Local\Microsoft\WindowsApps;'
set_path "$windows_path"
check "silent install exits 0" win "$setup" /S
check "installed: the zip's files and uninstall.exe, nothing else" test \
    "$(cd "$installed" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)" = \
    "$(printf '%s\n' "${expected_files[@]}" uninstall.exe | LC_ALL=C sort)"
for file in "${expected_files[@]}"; do
    check "installed $file is the zip's" cmp "$installed/$file" "$folder/$file"
done

# The window program: its Start-menu entry and the .scd file type, both this user's.
check "Start-menu entry ソルベナデータファイル変換.lnk" test -s "$shortcut"
check "Start-menu entry names the installed fromv075tov08.exe" bash -c \
    'x86_64-w64-mingw32-strings -el "$1" | grep -qiF "Programs\fromv075tov08\fromv075tov08.exe"' _ \
    "$shortcut"
while IFS='|' read -r key expected; do
    check "file type: $key = $expected" test "$(reg_default "$classes\\$key")" = "$expected"
done <<EOF
.scd|REG_SZ:$progid
$progid\\DefaultIcon|REG_SZ:"$dir\\fromv075tov08.exe",0
$progid\\shell\\open\\command|REG_SZ:"$dir\\fromv075tov08.exe" "%1"
EOF
check "file type: $progid has a description" bash -c '
    case $1 in "REG_SZ:Schedule data file (version 0.75)" | "REG_SZ:予定表データファイル（バージョン 0.75）") ;;
    *) false ;; esac' _ "$(reg_default "$classes\\$progid")"

# The Apps & features entry, value by value.
while IFS='|' read -r value expected; do
    check "uninstall entry $value = $expected" test "$(reg_value "$uninstall_key" "$value")" = "$expected"
done <<EOF
DisplayName|REG_SZ:fromv075tov08
DisplayVersion|REG_SZ:$version
Publisher|REG_SZ:fromv075tov08 developers
UninstallString|REG_SZ:"$dir\\uninstall.exe"
QuietUninstallString|REG_SZ:"$dir\\uninstall.exe" /S
InstallLocation|REG_SZ:$dir
NoModify|REG_DWORD:0x1
NoRepair|REG_DWORD:0x1
EOF
size_kb=$(($(cat "$installed"/* 2>/dev/null | wc -c) / 1024))
check "uninstall entry EstimatedSize: the installed files' $size_kb KiB" bash -c '
    v=$(printf "%d" "${1#REG_DWORD:}") && [ "$v" -ge "$2" ] && [ "$v" -le $(($2 + 2)) ]' _ \
    "$(reg_value "$uninstall_key" EstimatedSize)" "$size_kb"
check "PATH: the folder appended, the rest and the type as before" \
    test "$(path_value)" = "${windows_path}$dir;"
# Installed again over itself (a repair, or a new version): the folder once on PATH, one entry.
check "second install over the first exits 0" win "$setup" /S
check "second install: PATH holds the folder once" test "$(path_value)" = "${windows_path}$dir;"
check "second install: the uninstall entry names the same folder" \
    test "$(reg_value "$uninstall_key" InstallLocation)" = "REG_SZ:$dir"
# A new session takes PATH from the registry, as a new console does on Windows.
settle
check "installed scdconv found by name on PATH in a new session" \
    test "$(win cmd /c 'scdconv --version' 2>/dev/null | tr -d '\r')" = "scdconv $version"

# The installed scdconv converts the sample in a folder of the user's (a Japanese name with a
# space) into the day files the sample's 1996 records give: the record texts, CR LF after each.
user_folder="$documents/予定 データ"
mkdir -p "$user_folder"
cp "$ROOT/examples/sample.scd" "$user_folder/予定表.scd"
(cd "$user_folder" && win "$installed/scdconv.exe" --year 1996 予定表.scd >"$scratch/convert.out" 2>&1)
check "installed scdconv converts 予定表.scd, exit 0" test $? -eq 0
mkdir -p "$scratch/expected/1996"
while IFS=$'\t' read -r day text; do
    printf '%s\r\n' "$text" | iconv -f UTF-8 -t CP932 >>"$scratch/expected/1996/SCD1996$day.dat"
done <<'EOF'
0101	元旦　初詣に行く
0115	成人の日
0203	節分　豆まき
0315	会議（本社３階）
0315	歯医者　午後４時
0401	新年度　入社式
0505	こどもの日
0621	誕生日パーティー
0707	七夕
0813	お盆休み　帰省
1010	運動会
1224	クリスマスイブ
1231	大晦日　年越しそば
EOF
# The run's record for --undo (.scdconv-runs) names temporary files of its own: set aside.
echo "the year folder holds: $(ls -A "$user_folder/1996" | head -n 3 | tr '\n' ' ')"
check "day files: the expected 12, byte for byte" \
    diff -r -x .scdconv.lock -x .scdconv-runs "$scratch/expected/1996" "$user_folder/1996"
if [ -x "$ROOT/build/cli/scdconv" ]; then
    mkdir -p "$scratch/linux"
    (cd "$scratch/linux" && "$ROOT/build/cli/scdconv" --year 1996 "$ROOT/examples/sample.scd" >/dev/null)
    check "day files: the same as the Linux build's" \
        diff -r -x .scdconv.lock -x .scdconv-runs "$scratch/linux/1996" "$user_folder/1996"
fi
# A day folder made in the program folder (scdconv run from there) belongs to the user too.
schedule_path=$(win winepath -w "$user_folder/予定表.scd" 2>/dev/null | tr -d '\r')
(cd "$installed" && win "$installed/scdconv.exe" --year 1996 "$schedule_path" >/dev/null 2>&1)
check "installed scdconv converts into the program folder" test -f "$installed/1996/SCD19960101.dat"
cp -a "$documents" "$scratch/documents-before"
cp -a "$installed/1996" "$scratch/program-days-before"

# An uninstaller copied out of the program folder removes nothing, there or here.
copy_folder="$documents/copied"
mkdir -p "$copy_folder"
cp "$installed/uninstall.exe" "$copy_folder/"
printf 'mine\r\n' >"$copy_folder/README-en.txt"
win "$copy_folder/uninstall.exe" /S
settle
check "a copied uninstaller leaves a README-en.txt beside it" test -f "$copy_folder/README-en.txt"
check "a copied uninstaller leaves the installation" bash -c \
    '[ -f "$1/scdconv.exe" ] && [ -n "$2" ]' _ "$installed" "$(reg_value "$uninstall_key" DisplayName)"
rm -rf "$copy_folder"

# ---- The uninstaller -----------------------------------------------------------------------------
check "silent uninstall exits 0" win "$installed/uninstall.exe" /S
settle
for file in "${expected_files[@]}" uninstall.exe; do
    check "uninstalled $file" test ! -e "$installed/$file"
done
check "uninstall entry gone" not reg_value "$uninstall_key" DisplayName
check "uninstall: the Start-menu entry gone" test ! -e "$shortcut"
check "uninstall: the ProgID $progid gone" not key_exists "$classes\\$progid"
check "uninstall: the .scd key it made gone" not key_exists "$classes\\.scd"
check "uninstall: PATH exactly as before the install" test "$(path_value)" = "$windows_path"
check "uninstall: the day folder in the program folder untouched, the folder kept for it" \
    bash -c '[ "$(ls -A "$1")" = 1996 ] && diff -r "$2" "$1/1996"' _ "$installed" \
    "$scratch/program-days-before"
check "uninstall: the user's documents untouched" diff -r "$scratch/documents-before" "$documents"

# ---- PATH, value by value -------------------------------------------------------------------------
# path_case NAME BEFORE AFTER-INSTALL EDIT AFTER-UNINSTALL: installs with PATH set to BEFORE
# (TYPE:DATA, or - for no value), expects AFTER-INSTALL; sets EDIT (unless -), as a user who
# changes PATH meanwhile; uninstalls and expects AFTER-UNINSTALL, and the program folder gone.
# @DIR@ stands for the program folder, @UPPERDIR@ for it in capitals, @LONG@ for a PATH of
# 1,360 characters (more than NSIS's strings hold).
path_case() {
    local name=$1 values=() value
    shift
    for value in "$@"; do
        value=${value//@DIR@/$dir}
        value=${value//@UPPERDIR@/${dir^^}}
        values+=("${value//@LONG@/$long}")
    done
    set_path "${values[0]}"
    win "$setup" /S
    settle
    check "PATH $name: after the install" test "$(path_value)" = "${values[1]}"
    [ "${values[2]}" = - ] || set_path "${values[2]}"
    win "$installed/uninstall.exe" /S
    settle
    check "PATH $name: after the uninstall" test "$(path_value)" = "${values[3]}"
    check "PATH $name: program folder removed" test ! -e "$installed"
}
rm -rf "$installed"
long=$(printf 'C:\\Long\\Tool%04d;' $(seq 1 80))
while IFS='|' read -r name before after_install edit after_uninstall; do
    path_case "$name" "$before" "$after_install" "$edit" "$after_uninstall"
done <<'EOF'
none|-|REG_EXPAND_SZ:@DIR@|-|-
REG_SZ|REG_SZ:C:\Tools|REG_SZ:C:\Tools;@DIR@|-|REG_SZ:C:\Tools
empty|REG_EXPAND_SZ:|REG_EXPAND_SZ:@DIR@|-|REG_EXPAND_SZ:
a lone separator|REG_SZ:;|REG_SZ:;@DIR@;|-|REG_SZ:;
edited after the install|REG_EXPAND_SZ:%HOME%\bin|REG_EXPAND_SZ:%HOME%\bin;@DIR@|REG_EXPAND_SZ:@DIR@;%HOME%\bin;C:\Later|REG_EXPAND_SZ:%HOME%\bin;C:\Later
holding the folder already|REG_SZ:C:\A;@UPPERDIR@\;C:\B|REG_SZ:C:\A;@UPPERDIR@\;C:\B|-|REG_SZ:C:\A;C:\B
too long to edit safely|REG_EXPAND_SZ:@LONG@|REG_EXPAND_SZ:@LONG@|-|REG_EXPAND_SZ:@LONG@
EOF

# ---- The .scd file type, case by case ------------------------------------------------------------
# scd_case NAME BEFORE AFTER-INSTALL EDIT AFTER-UNINSTALL: .scd's default for this user (a ProgID,
# or - for none) before the install, after it, set meanwhile (unless -), as a user who chooses
# another program, and after the uninstall. @OURS@ stands for our ProgID. The .scd key holds a
# value of the user's besides (PerceivedType), which stays; our ProgID comes and goes every time.
scd_case() {
    local name=$1 values=() value
    shift
    for value in "$@"; do values+=("${value//@OURS@/$progid}"); done
    win reg delete "$classes\\.scd" /f >/dev/null 2>&1
    win reg add "$classes\\.scd" /v PerceivedType /d text /f >/dev/null 2>&1
    [ "${values[0]}" = - ] || win reg add "$classes\\.scd" /ve /d "${values[0]}" /f >/dev/null 2>&1
    win "$setup" /S
    settle  # the installer's last registry writes and notifications are done before ours
    check ".scd $name: after the install" test "$(scd_default)" = "${values[1]}"
    check ".scd $name: $progid registered all the same" \
        test "$(reg_default "$classes\\$progid\\shell\\open\\command")" = \
        "REG_SZ:\"$dir\\fromv075tov08.exe\" \"%1\""
    [ "${values[2]}" = - ] || win reg add "$classes\\.scd" /ve /d "${values[2]}" /f >/dev/null 2>&1
    win "$installed/uninstall.exe" /S
    settle
    check ".scd $name: after the uninstall" test "$(scd_default)" = "${values[3]}"
    check ".scd $name: the user's PerceivedType kept" \
        test "$(reg_value "$classes\\.scd" PerceivedType)" = REG_SZ:text
    check ".scd $name: $progid removed" not key_exists "$classes\\$progid"
    check ".scd $name: the Start-menu entry removed" test ! -e "$shortcut"
}
while IFS='|' read -r name before after_install edit after_uninstall; do
    scd_case "$name" "$before" "$after_install" "$edit" "$after_uninstall"
done <<'EOF'
unset|-|@OURS@|-|-
another program's|OtherEditor.scd|OtherEditor.scd|-|OtherEditor.scd
taken by another program after the install|-|@OURS@|OtherEditor.scd|OtherEditor.scd
ours already (an earlier install's)|@OURS@|@OURS@|-|-
EOF

finish
