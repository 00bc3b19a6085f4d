// The help file's topics as plain text, for a window that shows text rather than HTML (the
// Win32 window). The help file is HTML in UTF-8 with one <h2> heading per topic; a topic's text
// keeps its paragraphs and list items on lines of their own, numbers the items of an ordered
// list, indents definitions and decodes the character entities.
// Tested by presenter_test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct THelpTopic {
    std::string Title;  // UTF-8
    std::string Text;   // UTF-8, lines separated by "\n"
};

std::vector<THelpTopic> HelpTopicsFromHtml(std::string_view html);
