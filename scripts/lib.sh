# Shared helpers of the set-up, build, run and test scripts.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything a build, the tests and the window need from Debian; the second line for the manual
# pages and the Debian package (dpkg-shlibdeps, file) and their checks, the locales the
# message tests build, gettext for the message catalogs and libc-l10n for the system's own
# Japanese error texts.
BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev qt6-base-dev fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
    groff-base dpkg-dev file desktop-file-utils shared-mime-info locales gettext libc-l10n)
# What the fuzz targets need besides: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Windows build and its packages (scripts/package-windows): the MinGW-w64 cross compiler
# with the posix thread model (std::thread), GoogleTest's sources that the Windows build's
# tests are compiled from (its configure step adds them), gettext for the Japanese catalog
# built into the programs, zip for the portable folder and NSIS for the installer.
WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest gettext zip nsis)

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
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# build DIR [cmake options...]: configures (first time only) and builds into ROOT/DIR.
build() {
    local dir="$ROOT/$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
    fi
    cmake --build "$dir"
}
