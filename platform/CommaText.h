// Splitting a comma-separated list the way string lists read their comma text.
// Tested by platform_test.
#pragma once

#include <string>
#include <vector>

// Items are separated by commas or by blanks (any byte from 1 to 32); blanks around separators
// are skipped. An item that begins with a double quote runs to the closing quote, may hold
// commas and blanks, and writes a double quote as two. Two commas in a row give an empty
// item; a trailing comma adds nothing. Two-byte CP932 characters inside quotes are kept whole.
std::vector<std::string> SplitCommaText(const std::string& text);
