#!/bin/bash
# The Win32 window (fromv075tov08.exe) driven under Wine on a virtual X display, as a user
# would: keys through xdotool, files compared with scdconv.exe's. Prints "ok NAME" or
# "FAIL NAME" per check and a last line "win32-window: N checks, N failed"; exits non-zero on
# a failure.
#
#   tests/win32_window_test.sh [BUILD_WINDOWS_DIR]    (default: build-windows)
#
# Needs wine64, Xvfb, xdotool and the IPA fonts (fonts-ipafont-gothic) for the Japanese text.
# WINEPREFIX is used when set (made on first use), else a prefix of its own in the temporary
# folder; DISPLAY is used when set, else an Xvfb of its own on a free display number.
set -u

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-windows}" && pwd)
EXE="$BUILD/win32/fromv075tov08.exe"
SCDCONV="$BUILD/cli/scdconv.exe"
WINE=${WINE:-/usr/lib/wine/wine64}
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)

CHECKS=0
FAILED=0
check() {  # check NAME COMMAND...: one check, by the command's status
    local name=$1
    shift
    CHECKS=$((CHECKS + 1))
    if "$@"; then
        echo "ok $name"
    else
        echo "FAIL $name"
        FAILED=$((FAILED + 1))
        # What the screen showed, when asked for (FAIL_SHOTS=DIR; imagemagick's import).
        [ -n "${FAIL_SHOTS:-}" ] && mkdir -p "$FAIL_SHOTS" && import -window root "$FAIL_SHOTS/$name.png"
    fi
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/win32-window-test.XXXXXX")
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "${OWN_PREFIX:-}" ] && WINEPREFIX="$OWN_PREFIX" "${WINE%64}server" -k 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        PIDS+=($!)
        export DISPLAY=":$n"
        break
    done
    sleep 1
fi
if [ -z "${WINEPREFIX:-}" ]; then
    OWN_PREFIX="$WORK/prefix"
    export WINEPREFIX="$OWN_PREFIX"
fi
export WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_MESSAGES=C
"$WINE" wineboot -i >/dev/null 2>&1
# As on a Japanese Windows at 100 %: its UI fonts (the IPA fonts stand in for them), 96 pixels
# per inch; and without a window manager, Wine draws the windows' frames itself.
reg() { "$WINE" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' 'MS UI Gothic' REG_SZ IPAPGothic
reg 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' 'MS Mincho' REG_SZ IPAMincho
reg 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD 96
reg 'HKCU\Software\Wine\X11 Driver' Decorated REG_SZ N
# No output folder remembered from an earlier run in a prefix that is used again: the window
# writes below the folder it was started in.
"$WINE" reg delete 'HKCU\Software\fromv075tov08' /f >/dev/null 2>&1

# The program's own window, by its caption; waits up to 30 s.
window_id() {
    local id
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# Waits until no window has that caption (the box or dialog was closed).
window_gone() {
    for _ in $(seq 1 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# Presses keys in the window that has the input focus, after focusing the named window.
keys() {
    local id
    id=$(window_id "$1") || return 1
    shift
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --delay 80 "$@"
}
# Presses keys in the program's main window.
main_keys() {
    xdotool windowfocus --sync "$MAIN_ID" 2>/dev/null
    xdotool key --delay 80 "$@"
}
# Clicks the main window's control at a point of its client area given in design pixels
# (win32/Layout.h, 120 per inch; the test runs at 96): the window's frame is drawn inside
# its X window, the client area at its bottom.
click_at() {
    local geometry x y width height border
    geometry=$(xdotool getwindowgeometry --shell "$MAIN_ID") || return 1
    eval "$geometry"  # X Y WIDTH HEIGHT
    x=$X y=$Y width=$WIDTH height=$HEIGHT
    border=$(((width - 526) / 2))
    xdotool mousemove --sync $((x + border + $1 * 96 / 120)) \
        $((y + height - border - 203 + $2 * 96 / 120)) click 1
    sleep 0.3
    xdotool mousemove 0 0
}
# The convert button (ﾌｧｲﾙ変換 / 中止).
click_convert() {
    click_at 580 125
}
# Presses keys in the box the window shows (a window of the same caption, not the window), then
# waits until that box has gone (10 s at most): the next box - the end box after a question,
# shown once the run has written - is then a box of its own.
box_keys() {
    local id=""
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "^$CAPTION\$" 2>/dev/null | grep -vx "$MAIN_ID" | tail -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --delay 80 "$@"
    for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name "^$CAPTION\$" 2>/dev/null | grep -qx "$id" || break
        sleep 0.1
    done
    sleep 0.5
}
# Types text into the named window.
type_in() {
    local id
    id=$(window_id "$1") || return 1
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool type --delay 50 "$2"
}
# The number of top-level windows with the caption (the main window and its boxes share it).
windows_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}
# Waits until n windows have the caption.
wait_windows() {
    for _ in $(seq 1 600); do
        [ "$(windows_named "$1")" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

CAPTION="FromV0.75ToV0.8"
DIALOG_TITLE="ソルベナ0.75のscdファイル"

# A schedule of 1996 with records of other years and Japanese text (CP932).
small_schedule() {
    printf '3/15/1996\t\x89\xef\x8b\x63\r\n'        # 会議
    printf '3/15/1996\t\x8e\x95\x88\xe3\x8e\xd2\r\n' # 歯医者
    printf '12/24/1997\t1996\r\n'
    printf '1/1/1996\tnew year\r\n'
    printf '2/29/1996\tleap\r\n'
}
# About megabytes of records of 1996, for a run long enough to stop.
big_schedule() {
    LC_ALL=C awk -v mb="$1" 'BEGIN {
        line = 0; size = 0
        while (size < mb * 1048576) {
            text = sprintf("%d/%d/1996\t%c%c%c%c %d xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n",
                           line % 12 + 1, line % 28 + 1, 137, 239, 139, 99, line)
            printf "%s", text
            size += length(text); line++
        }
    }'
}

# Day files in a folder, as "name size checksum" lines.
listing() {
    (cd "$1" 2>/dev/null && find . -maxdepth 1 -type f -name 'SCD*.dat' -exec md5sum {} + | sort -k2)
}

start_window() {  # start_window DIR ARGS...: the window, in DIR, in the background
    local dir=$1
    shift
    (cd "$dir" && exec "$WINE" "$EXE" "$@" >>"$WORK/window.log" 2>&1) &
    WINDOW_PID=$!
    PIDS+=("$WINDOW_PID")
    MAIN_ID=$(window_id "$CAPTION")
}
close_window() {
    main_keys alt+F4
    for _ in $(seq 1 100); do
        kill -0 "$WINDOW_PID" 2>/dev/null || return 0
        sleep 0.1
    done
    kill "$WINDOW_PID" 2>/dev/null
    return 1
}

# Converts the file the dialog starts at: the convert button has the focus when the window
# opens; the dialog holds the file's name, Enter opens it; Enter closes the end box.
convert_start_file() {
    main_keys Return &&  # the convert button has the focus as the window opens
        window_id "$DIALOG_TITLE" >/dev/null &&
        keys "$DIALOG_TITLE" Return &&
        window_gone "$DIALOG_TITLE" &&
        wait_windows "$CAPTION" 2  # the end box
}

# 1. Started with a file: the dialog starts there; the day files are scdconv's.
mkdir -p "$WORK/one" "$WORK/reference"
small_schedule >"$WORK/one/small.scd"
(cd "$WORK/one" && "$WINE" "$SCDCONV" --year 1996 -C ../reference small.scd >/dev/null 2>&1)
start_window "$WORK/one" small.scd
check start-with-file-converts convert_start_file
box_keys Return  # the end box's OK
sleep 1
check day-files-as-scdconv-writes diff <(listing "$WORK/reference/1996") <(listing "$WORK/one/1996")
check day-files-exist test -s "$WORK/one/1996/SCD19960315.dat"

# 2. The replace question: the same file with a changed record asks; Enter takes the default
# キャンセル and nothing changes; Shift+Tab twice (past 追加する) then Enter takes 置き換える.
sed -i 's/new year/changed/' "$WORK/one/small.scd"
before=$(md5sum <"$WORK/one/1996/SCD19960101.dat")
ask_again() {
    click_convert &&
        window_id "$DIALOG_TITLE" >/dev/null &&
        type_in "$DIALOG_TITLE" small.scd &&  # the dialog opens in the folder of the last file
        keys "$DIALOG_TITLE" Return &&
        window_gone "$DIALOG_TITLE" &&
        wait_windows "$CAPTION" 2  # the question
}
check replace-question-asked ask_again
box_keys Return  # キャンセル, the default
wait_windows "$CAPTION" 2  # the end box: 置き換えませんでした
box_keys Return
sleep 1
check replace-declined-keeps-day-file test "$(md5sum <"$WORK/one/1996/SCD19960101.dat")" = "$before"
check replace-question-asked-again ask_again
box_keys shift+Tab shift+Tab Return  # 置き換える
wait_windows "$CAPTION" 2
box_keys Return
sleep 1
check replace-accepted-changes-day-file grep -q changed "$WORK/one/1996/SCD19960101.dat"
check closes-when-idle close_window

# 3. A long run stopped with 中止 (the convert button, which keeps the focus): no day file is
# written, not even the folder.
mkdir -p "$WORK/big"
big_schedule "${BIG_MEGABYTES:-120}" >"$WORK/big/big.scd"
start_window "$WORK/big" big.scd
stop_run() {
    click_convert &&
        window_id "$DIALOG_TITLE" >/dev/null &&
        keys "$DIALOG_TITLE" Return &&
        window_gone "$DIALOG_TITLE" &&
        sleep 0.5 &&
        click_convert &&  # 中止
        wait_windows "$CAPTION" 2  # the end box: 変換を途中で中止しました
}
check stop-long-run stop_run
box_keys Return
sleep 1
check stopped-run-wrote-nothing test ! -e "$WORK/big/1996"
check window-answers-after-stop close_window

# 4. The year field's arrows: the up arrow makes 1996 into 1997, and the run converts 1997.
mkdir -p "$WORK/year"
small_schedule >"$WORK/year/small.scd"
start_window "$WORK/year" small.scd
next_year() {
    click_at 606 52 &&  # the up arrow, at the field's right end
        click_convert &&
        window_id "$DIALOG_TITLE" >/dev/null &&
        keys "$DIALOG_TITLE" Return &&
        window_gone "$DIALOG_TITLE" &&
        wait_windows "$CAPTION" 2
}
check year-arrow-steps-the-year next_year
sleep 1
check run-takes-the-stepped-year test -s "$WORK/year/1997/SCD19971224.dat"
check no-run-for-the-old-year test ! -e "$WORK/year/1996"
# The file holds 1996 too: the end box offers 「すべての年を変換」, its first button, four
# Shift+Tabs before OK (元に戻す, フォルダーを開く and 詳細 between); it converts 1996 as
# scdconv does, and its own end box follows.
box_keys shift+Tab shift+Tab shift+Tab shift+Tab Return
check all-years-end-box wait_windows "$CAPTION" 2
box_keys Return
sleep 1
check all-years-as-scdconv-writes diff <(listing "$WORK/reference/1996") <(listing "$WORK/year/1996")

# 5. F1 opens the help window beside the window.
help_opens() {
    main_keys F1 && window_id "$CAPTION ヘルプ" >/dev/null
}
check f1-opens-help help_opens
close_window

# 6. The output folder: 保存先変更 chooses it in the folder dialog, the registry keeps it, and
# every run writes below it, wherever the window was started - in this start and the next. One
# that is gone when the window opens gives the directory the window was started in again.
SETTINGS='HKCU\Software\fromv075tov08'
FOLDER_TITLE="日ファイルの保存先"
mkdir -p "$WORK/started" "$WORK/chosen"
small_schedule >"$WORK/started/small.scd"
CHOSEN="Z:${WORK//\//\\}\\chosen"
choose_folder() {
    # 保存先変更 by the keyboard: the last control of the tab order, one Shift+Tab back from the
    # convert button, which has the focus as the window opens.
    main_keys shift+Tab Return &&
        window_id "$FOLDER_TITLE" >/dev/null &&
        type_in "$FOLDER_TITLE" "$CHOSEN" &&
        keys "$FOLDER_TITLE" Return &&
        window_gone "$FOLDER_TITLE"
}
remembered() {
    "$WINE" reg query "$SETTINGS" /v OutputFolder 2>/dev/null | tr -d '\r' | grep -qF "$CHOSEN"
}
convert_by_button() {  # the dialog starts at the file named on the command line
    click_convert &&
        window_id "$DIALOG_TITLE" >/dev/null &&
        keys "$DIALOG_TITLE" Return &&
        window_gone "$DIALOG_TITLE" &&
        wait_windows "$CAPTION" 2  # the end box
}
start_window "$WORK/started" small.scd
check folder-dialog-chooses choose_folder
check chosen-folder-remembered remembered
[ -n "${SHOTS:-}" ] && mkdir -p "$SHOTS" && import -window root "$SHOTS/output-folder.png"
check chosen-folder-run convert_by_button
box_keys Return
sleep 1
check run-writes-into-chosen-folder test -s "$WORK/chosen/1996/SCD19960315.dat"
check nothing-below-start-folder test ! -e "$WORK/started/1996"
close_window
rm -rf "$WORK/chosen/1996"
start_window "$WORK/started" small.scd
check remembered-folder-run convert_start_file
box_keys Return
sleep 1
check next-start-writes-into-remembered-folder test -s "$WORK/chosen/1996/SCD19960315.dat"
close_window
rm -rf "$WORK/chosen"
start_window "$WORK/started" small.scd
check gone-folder-run convert_start_file
box_keys Return
sleep 1
check gone-folder-falls-back-to-start-folder test -s "$WORK/started/1996/SCD19960315.dat"
close_window
"$WINE" reg delete "$SETTINGS" /f >/dev/null 2>&1

echo "win32-window: $CHECKS checks, $FAILED failed"
[ "$FAILED" -eq 0 ]
