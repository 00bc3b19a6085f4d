// The dumps behind sjre.
#include "cli/SjreCommands.h"

#include "regex/Dump.h"
#include "regex/Parser.h"

bool IsSjreCommand(const std::string& command) {
    return command == "tokens" || command == "tree" || command == "nfa" || command == "dfa" || command == "expand";
}

void RunSjreCommand(const SjreOptions& options, const std::string& pattern, std::string& out) {
    if (options.Command == "tokens") {
        DumpTokens(pattern, out);
    } else if (options.Command == "tree") {
        TREParser parser(pattern);
        parser.Run();
        out += DumpTree(parser.ParseTree());
    }
}
