// The shell GLOBs of sjgrep's --include, --exclude and --exclude-dir, matched the way the common
// grep matches them on Linux (fnmatch with no flags in the C locale), but without the C library,
// so that the tools behave alike on systems that have no fnmatch.
//
// "*" matches any bytes, "/" and a leading "." included; "?" matches one byte; "[...]" matches
// one byte of a set of bytes, ranges ("a-z", by byte value) and classes ("[:digit:]", ASCII only),
// "[!...]" or "[^...]" one byte outside it, a "]" first in the set stands for itself and "-"
// first or last too; "\" takes the next byte as it is, inside a set as well. Names and GLOBs are
// bytes: a character of several bytes (UTF-8, CP932) is several bytes to "?" and to a set.
//
// GLOBs that do not hold together: a "[" whose set is never closed stands for itself; a "\" at
// the end, a range with no end ("[a-") and an unknown class met before the byte is found match
// nothing. Tested against fnmatch itself in tests/glob_match_test.cpp.
#pragma once

#include <string_view>

bool GlobMatches(std::string_view glob, std::string_view name);
