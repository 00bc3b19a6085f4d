# Shared helpers of the set-up, build, run and test scripts.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything a build, the tests and the window need from Debian; the second line for the manual
# pages and the Debian package (dpkg-shlibdeps, file) and their checks, the locales the
# message tests build, gettext for the message catalogs and libc-l10n for the system's own
# Japanese error texts.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev qt6-base-dev fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
    groff-base dpkg-dev file desktop-file-utils shared-mime-info locales gettext libc-l10n
    zlib1g-dev libbz2-dev liblzma-dev)
# What the fuzz targets need besides: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Windows build, its tests under Wine and its packages (scripts/package-windows): MinGW-w64
# with POSIX threads (std::thread), Wine (wineboot and wineserver come with "wine", the 64-bit
# loader with "wine64"), GoogleTest's sources for the cross compiler, the locale that gives Wine
# the Japanese code page, gettext for the Japanese catalog built into the programs, zip for the
# portable folder, NSIS for the installer, and Xvfb with xdotool to drive the window.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest locales gettext
    zip unzip nsis xvfb xdotool)

# progress TEXT: one line for whoever watches, on the terminal even while a step's own output
# goes to a log (scripts/test points SJ_PROGRESS_FD at its terminal; otherwise standard error).
progress() {
    echo "$*" >&"${SJ_PROGRESS_FD:-2}"
}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages that are not installed yet; one apt-get update, only when needed.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    progress "setup: installing ${#missing[@]} packages (${missing[*]})..."
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]: configures (first time only) and builds into ROOT/DIR.
build() {
    local dir="$ROOT/$1"
    shift
    progress "building $(basename "$dir")..."
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir"
}

# Makes the locale ja_JP.UTF-8 when the system lacks it: Wine takes the Japanese code page (932)
# from it.
ensure_japanese_locale() {
    locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8' && return 0
    progress "setup: making the locale ja_JP.UTF-8..."
    as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}

# Starts a wine server for WINEPREFIX that stays until "wineserver -k" - one for every Windows
# program run after it, rather than one each - and makes the prefix when missing (about 15
# seconds; later runs reuse it).
start_wine() {
    mkdir -p "$WINEPREFIX"
    wineserver -p 2>/dev/null  # status 2: one runs already
    if [ ! -d "$WINEPREFIX/drive_c/windows" ]; then
        progress "setup: making the Wine prefix $WINEPREFIX..."
        wineboot -i || return 1
    fi
    # Wine's own services start with the first program and keep its standard output and error
    # while the server lives: started here, they hold no pipe that ctest or a caller waits on.
    wineboot </dev/null >/dev/null 2>&1
}
