// The dumps behind sjre.
#include "cli/SjreCommands.h"

#include "grep/Grep.h"
#include "grep/SearchPlan.h"
#include "regex/Dfa.h"
#include "regex/Dump.h"
#include "regex/FuzzyCharDic.h"
#include "regex/Nfa.h"
#include "regex/Parser.h"
#include "regex/PreProcessor.h"
#include "regex/RegExpError.h"

bool IsSjreCommand(const std::string& command) {
    return command == "tokens" || command == "tree" || command == "nfa" || command == "dfa" ||
           command == "expand" || command == "plan";
}

namespace {

void RunOnPreprocessed(const TSjreOptions& options, const std::string& pattern, std::string& out);

}  // namespace

// The grep's search plan, compiled as the grep compiles (the plan does not depend on --grep):
// a pattern whose complete DFA is over the grep's budget has no plan and is searched lazily.
void RunPlan(const TSjreOptions& options, const std::string& original, std::string& out) {
    TGrep grep(nullptr);
    grep.SetUseSynonymDic(options.Synonym);
    grep.SetUseFuzzyCharDic(options.Fuzzy);
    grep.SetRegExp(original);
    const TRE_DFA& dfa = grep.CurrentDFA();
    dfa.Validate();
    if (const TSearchPlan* plan = TSearchPlan::Of(dfa)) {
        out += plan->Dump();
    } else {
        out += "strategy: lazy (the complete DFA is over the grep's budget)\n";
    }
}

// The pattern as the component compiles it: through the switched-on dictionary passes. Errors
// carry their place in the pattern as typed, as the component's do.
void RunSjreCommand(const TSjreOptions& options, const std::string& original, std::string& out) {
    if (options.Command == "plan") {
        RunPlan(options, original, out);
        return;
    }
    TREPreProcessor preprocessor;
    preprocessor.UseFuzzyCharDic = options.Fuzzy;
    preprocessor.UseSynonymDic = options.Synonym;
    preprocessor.FuzzyCharDicList.push_back(&BuiltInFuzzyCharDic);
    preprocessor.SetText(original);
    preprocessor.Process();
    try {
        RunOnPreprocessed(options, preprocessor.ProcessedRegExp(), out);
    } catch (ERegExpParser& e) {
        e.TypedPos = preprocessor.TypedPosition(e.FaultPos);
        throw;
    }
}

namespace {

void RunOnPreprocessed(const TSjreOptions& options, const std::string& pattern, std::string& out) {
    if (options.Command == "expand") {
        out += pattern + "\n";
    } else if (options.Command == "tokens") {
        DumpTokens(pattern, out);
    } else if (options.Command == "tree") {
        TREParser parser(pattern);
        parser.Run();
        out += DumpTree(parser.ParseTree());
    } else if (options.Command == "nfa" || options.Command == "dfa") {
        // The grep's head and tail code is LF; the plain component's are 0xFFFD and 0xFFFE.
        uint16_t head = options.Grep ? 10 : 0xFFFD;
        uint16_t tail = options.Grep ? 10 : 0xFFFE;
        TREParser parser(pattern);
        parser.Run();
        TRE_NFA nfa(parser, head, tail);
        nfa.Run();
        if (options.Command == "nfa") {
            out += DumpNfa(nfa);
            return;
        }
        TRE_DFA dfa(nfa);
        dfa.Run();
        out += DumpDfa(dfa);
    }
}

}  // namespace
