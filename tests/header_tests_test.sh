#!/usr/bin/env bash
# Every header of the program says in its top comment which test covers it: each name of the form
# something_test there (perhaps as tests/something_test) must be a test that exists - a source or
# script in tests/, or a test program of tests/CMakeLists.txt - and every header names at least
# one. A renamed or split test shows here instead of leaving a reader looking for a file.
#   tests/header_tests_test.sh [SOURCE_DIR]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"
status=0
programs=$(grep -o -E '(sj_test\(|add_executable\(|foreach\(name)[^)]*' tests/CMakeLists.txt |
    grep -o -E '[a-z0-9_]+_test' | sort -u)
for header in $(git ls-files '*.h' 2>/dev/null || find . -name '*.h' -not -path './build*'); do
    case "$header" in tests/* | build* | fuzz/*) continue ;; esac
    # The top comment: the lines before the first one that is not a comment.
    comment=$(awk '!/^\/\// { exit } { print }' "$header" | tr '\n' ' ')
    names=$(grep -o -E '(tests/)?[a-z0-9_]+_test\b' <<<"$comment" | sed 's|^tests/||' | sort -u || true)
    if [ -z "$names" ]; then
        echo "$header: its top comment names no test"
        status=1
        continue
    fi
    for name in $names; do
        if [ -e "tests/$name.cpp" ] || [ -e "tests/$name.sh" ] || grep -qx "$name" <<<"$programs"; then
            continue
        fi
        echo "$header: names $name, which is no test"
        status=1
    done
done
exit $status
