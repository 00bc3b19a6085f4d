#!/usr/bin/env bash
# The Debian package: builds it (scripts/package), lists it, unpacks it into a scratch root and
# runs what it installed there; checks the desktop entry, the file type, the icons, the
# Japanese messages and that the help file lies where the installed window looks for it; and
# lintian finds no error and no warning. Also installs with `cmake --install` into a scratch
# prefix. Every check runs; the failed ones are listed at the end.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib.sh"
export LC_ALL=C.UTF-8
ensure_packages lintian
failures=()

check() {
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok   $what"
    else
        echo "FAIL $what"
        failures+=("$what")
    fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

deb=$("$ROOT/scripts/package" 2>"$scratch/package.log" | tail -n 1)
if [ ! -f "$deb" ]; then
    cat "$scratch/package.log"
    echo "FAIL scripts/package made no package"
    exit 1
fi
echo "package: $deb"

# Listed: every file the issue asks for, under /usr.
dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/list"
expected=(./usr/bin/sjgrep ./usr/bin/sjre ./usr/bin/scdconv ./usr/bin/fromv075tov08
    ./usr/share/fromv075tov08/fromv075tov08.HLP
    ./usr/share/applications/fromv075tov08.desktop
    ./usr/share/mime/packages/fromv075tov08.xml)
for size in 16 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/fromv075tov08.png")
done
for page in sjgrep sjre scdconv fromv075tov08; do
    expected+=("./usr/share/man/man1/$page.1.gz")
done
for page in sjgrep sjre scdconv fromv075tov08; do
    expected+=("./usr/share/man/ja/man1/$page.1.gz")
done
expected+=(./usr/share/locale/ja/LC_MESSAGES/fromv075tov08.mo
    ./usr/share/doc/fromv075tov08/copyright ./usr/share/doc/fromv075tov08/changelog.Debian.gz)
for path in "${expected[@]}"; do
    check "lists $path" grep -qxF "$path" "$scratch/list"
done

# Control data: shared libraries found by dpkg-shlibdeps, the fonts, no maintainer scripts.
depends=$(dpkg-deb -f "$deb" Depends)
check "depends on Qt Widgets (dpkg-shlibdeps)" grep -q "libqt6widgets6" <<<"$depends"
check "depends on the Japanese fonts" grep -q "fonts-ipafont-gothic.*fonts-ipafont-mincho" <<<"$depends"
dpkg-deb -e "$deb" "$scratch/control"
check "no maintainer scripts" test -z "$(ls "$scratch/control" | grep -vxE 'control|md5sums')"

# Unpacked into a scratch root, the programs run from there.
root="$scratch/root"
dpkg -x "$deb" "$root"
bin="$root/usr/bin"
version=$("$ROOT/build/cli/sjgrep" --version)
check "installed sjgrep --version" test "$("$bin/sjgrep" --version)" = "$version"
check "installed sjgrep searches standard input" \
    test "$(printf '3/15/1996\tx\nnone\n' | "$bin/sjgrep" -c 1996)" = 1
check "installed sjre --version" test "$("$bin/sjre" --version)" = "sjre ${version#sjgrep }"
check "installed window program --version without a display" \
    test "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/fromv075tov08" --version)" \
    = "fromv075tov08 ${version#sjgrep }"
mkdir "$scratch/work"
printf '3/15/1996\tmeeting\r\n12/1/1996\tparty\r\n' >"$scratch/work/small.scd"
check "installed scdconv --check reads and writes nothing" \
    bash -c 'cd "$1" && "$2/scdconv" --check --year 1996 small.scd && [ ! -e 1996 ]' \
    _ "$scratch/work" "$bin"
# The window looks for its help file from its own folder: bin/../share/<program>/.
check "help file where the installed window looks" \
    test -f "$bin/../share/fromv075tov08/fromv075tov08.HLP"
check "manual pages render" bash -c 'for p in "$1"/man1/*.1.gz "$1"/ja/man1/*.1.gz; do
        [ -z "$(zcat "$p" | groff -man -k -Tutf8 -ww -z 2>&1)" ] || exit 1; done' \
    _ "$root/usr/share/man"
# The installed programs find their catalog from their own folder: bin/../share/locale.
locales="$scratch/locales"
mkdir -p "$locales"
if localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1; then
    check "installed sjre answers in Japanese under a ja_JP locale" bash -c \
        'LOCPATH="$1" LC_ALL=ja_JP.UTF-8 "$2/sjre" --help | grep -q "^使い方: sjre"' _ "$locales" "$bin"
fi

# Debian's conventions: the copyright in the machine-readable format, the changelog of this
# version, and lintian with no error and no warning (the overrides the package ships, each with
# its reason, are in packaging/lintian-overrides).
doc="$root/usr/share/doc/fromv075tov08"
check "copyright in the machine-readable format" \
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright"
check "changelog names the package's version" bash -c \
    'zcat "$1" | head -n 1 | grep -qF "fromv075tov08 ($2) "' _ "$doc/changelog.Debian.gz" \
    "$(dpkg-deb -f "$deb" Version)"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1
lintian_status=$?
check "lintian: no error, no warning" test "$lintian_status" -eq 0
[ "$lintian_status" -eq 0 ] || grep -v "^running with root privileges" "$scratch/lintian.log"

# Desktop entry, file type and icons.
desktop="$root/usr/share/applications/fromv075tov08.desktop"
check "desktop-file-validate" bash -c \
    'out=$(desktop-file-validate "$1" 2>&1) && ! grep -qE "error:|warning:" <<<"$out"' _ "$desktop"
check "desktop entry opens .scd files with %f" grep -qxF "Exec=fromv075tov08 %f" "$desktop"
check "desktop entry has a Japanese name" grep -q "^Name\[ja\]=" "$desktop"
check "desktop entry names one main category" grep -qx "Categories=Office;" "$desktop"
mime="$scratch/mime"
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/fromv075tov08.xml" "$mime/packages/"
check "file type: *.scd" bash -c 'update-mime-database "$1" &&
        grep -q ":text/x-schedule-scd:\*\.scd$" "$1/globs2"' _ "$mime"
check "desktop entry names the file type" grep -q "^MimeType=text/x-schedule-scd;$" "$desktop"
for size in 16 32 48 64 128 256; do
    check "icon ${size}x${size}" bash -c 'file "$1" | grep -q "PNG image data, $2 x $2"' \
        _ "$root/usr/share/icons/hicolor/${size}x${size}/apps/fromv075tov08.png" "$size"
done

# cmake --install into a prefix of the user's own.
prefix="$scratch/local"
check "cmake --install --prefix" cmake --install "$ROOT/build" --prefix "$prefix"
check "installed into the prefix" test -x "$prefix/bin/sjgrep" \
    -a -f "$prefix/share/fromv075tov08/fromv075tov08.HLP" \
    -a -f "$prefix/share/man/man1/sjgrep.1.gz" \
    -a -f "$prefix/share/icons/hicolor/48x48/apps/fromv075tov08.png"

if [ ${#failures[@]} -gt 0 ]; then
    echo "package test: ${#failures[@]} failed: ${failures[*]}"
    exit 1
fi
echo "package test: all passed"
