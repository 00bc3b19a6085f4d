// The stages sjre can show, as a library the tests call directly.
// Tested by regex_front_test and regex_automata_test.
#pragma once

#include <string>

struct TSjreOptions {
    std::string Command;   // tokens, tree, nfa, dfa, plan or expand
    bool Grep = false;     // head and tail code 10, as the grep compiles patterns
    bool Fuzzy = false;    // expand through the built-in fuzzy character dictionary first
    bool Synonym = false;  // run the (empty) synonym pass first
    bool Bytes = false;
};

bool IsSjreCommand(const std::string& command);

// Appends the command's dump of the CP932 pattern, after the dictionary passes the options
// switch on, to out. Raises ERegExpParser on a syntax error (TypedPos in the pattern as given),
// with out holding what was printed before it.
void RunSjreCommand(const TSjreOptions& options, const std::string& pattern, std::string& out);
