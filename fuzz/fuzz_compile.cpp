// Fuzz target: a pattern compiled in every mode, then a short text searched with it.
//
// Input: a mode byte, then the pattern and the text (CP932 bytes) separated by the first NUL
// byte (without one, all of it is the pattern and the text is empty). Mode bits:
//   1: the plain component (line head and tail codes 0xFFFD and 0xFFFE), walked over the text
//      in memory, instead of the grep (LF) searching the text as a file;
//   2: the fuzzy character dictionary;   4: the synonym pass;
//   8: the inspector's dumps as well (tokens, tree, nfa, dfa, plan, expand).
// Properties: compiling raises nothing but ERegExpParser (the limits' ERegExpTooLarge
// included), and after an error the empty pattern is current; every compiled pattern passes
// Validate (the parse tree, the DFA, a lazily searched one's program, the byte automaton after
// the searches); the search the tools run (Grep) and, for a literal pattern, the literal search
// report exactly what the automaton search reports; the reported lines are lines of the text, in
// order, each once, with their numbers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/SjreCommands.h"
#include "fuzz/FuzzSupport.h"
#include "grep/ByteDfa.h"
#include "grep/Grep.h"
#include "platform/Files.h"
#include "regex/LazyDfa.h"
#include "regex/Parser.h"
#include "regex/RegExpError.h"
#include "regex/RegularExpression.h"

namespace {

using Reports = std::vector<std::pair<int32_t, std::string>>;

// The text's lines as the line reader presents them: CR LF and a lone CR end a line like LF,
// a NUL reads as a blank, and the last line needs no line end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c == '\0' ? ' ' : c;
        }
    }
    if (text.empty() || text.back() == '\r' || text.back() == '\n') lines.pop_back();
    return lines;
}

// The compiled pattern's invariants (Validate of the DFA, the lazily made one's program, the
// byte automaton as it stands after the searches): a broken one shows here, not as a wrong line.
bool Valid(TGrep& grep) {
    try {
        const TRE_DFA& dfa = grep.CurrentDFA();
        dfa.Validate();
        if (dfa.Lazy) dfa.Lazy->Validate();
        if (const auto& bytes = grep.CurrentCache().Bytes) bytes->Validate();
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

// The parse tree of the pattern as typed, under the component's compile options: its invariants
// hold after every parse that succeeds.
bool ValidTree(const std::string& pattern, const TRegExpOptions& options) {
    TREParser parser(pattern, options);
    try {
        parser.Run();
    } catch (const ERegExpParser&) {
        return true;  // the compile has seen the same error
    }
    try {
        parser.ParseTree().Validate();
        return true;
    } catch (const std::logic_error&) {
        return false;
    }
}

Reports Search(TGrep& grep, void (TGrep::*routine)(const std::string&), const std::string& file) {
    Reports reports;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& line) {
        reports.emplace_back(line.LineNo, line.Line);
    };
    (grep.*routine)(file);
    return reports;
}

void CheckCompileError(const ERegExpParser& e, const TRegularExpression& re, size_t patternSize,
                       bool preprocessed) {
    FUZZ_CHECK(e.ErrorPos >= 1);
    if (!preprocessed) FUZZ_CHECK(static_cast<size_t>(e.ErrorPos) <= patternSize + 1);
    FUZZ_CHECK(re.RegExp().empty());
    FUZZ_CHECK(re.IsLiteral() && re.LiteralText().empty());
}

void RunGrep(uint8_t mode, const std::string& pattern, const std::string& text) {
    TGrep grep(nullptr);
    try {
        grep.SetUseFuzzyCharDic(mode & 2);
        grep.SetUseSynonymDic(mode & 4);
        grep.SetRegExp(pattern);
    } catch (const ERegExpParser& e) {
        // A preprocessor error leaves the previous (empty) pattern; a compile error falls back.
        CheckCompileError(e, grep, pattern.size(), mode & 6);
        return;
    }
    FUZZ_CHECK(Valid(grep));
    if (!(mode & 6)) FUZZ_CHECK(ValidTree(pattern, grep.Options));
    const std::string file = (ScratchDir() / "text").string();
    WriteNewFile(file, text);
    const std::vector<std::string> lines = Lines(text);
    Reports automaton = Search(grep, &TGrep::GrepAutomaton, file);
    if (grep.IsLiteral()) FUZZ_CHECK(Search(grep, &TGrep::GrepLiteral, file) == automaton);
    FUZZ_CHECK(Search(grep, &TGrep::Grep, file) == automaton);  // the search the tools run
    // The same pattern with no budget for its complete DFA: searched with the lazily made one.
    TGrep lazy(nullptr);
    lazy.DfaBudget.States = 0;
    lazy.SetUseFuzzyCharDic(mode & 2);
    lazy.SetUseSynonymDic(mode & 4);
    lazy.SetRegExp(pattern);
    FUZZ_CHECK(Search(lazy, &TGrep::Grep, file) == automaton);
    FUZZ_CHECK(Valid(grep) && Valid(lazy));
    int32_t previous = 0;
    for (const auto& [lineNo, line] : automaton) {
        FUZZ_CHECK(lineNo > previous && static_cast<size_t>(lineNo) <= lines.size());
        FUZZ_CHECK(line == lines[static_cast<size_t>(lineNo - 1)]);
        previous = lineNo;
    }
}

// Walks the automaton from every character of the text's start, as a search would.
void RunPlain(const std::string& pattern, const std::string& text) {
    TRegularExpression re(nullptr);
    try {
        re.SetRegExp(pattern);
    } catch (const ERegExpParser& e) {
        CheckCompileError(e, re, pattern.size(), false);
        return;
    }
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < text.size() && codes.size() < 256; ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < text.size()) {
            codes.push_back(static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(text[++i])));
        } else {
            codes.push_back(b);
        }
    }
    FUZZ_CHECK(ValidTree(pattern, re.Options));
    const TRE_DFA& dfa = re.CurrentDFA();
    try {
        dfa.Validate();
    } catch (const std::logic_error&) {
        FUZZ_CHECK(false);
    }
    for (size_t start = 0; start < codes.size(); ++start) {
        const RE_DFAState_t* state = dfa.InitialState;
        for (size_t i = start; i < codes.size() && state != nullptr && !state->Accepting; ++i)
            state = TRegularExpression::NextState(state, codes[i]);
    }
}

void RunDumps(uint8_t mode, const std::string& pattern) {
    for (const char* command : {"tokens", "tree", "nfa", "dfa", "plan", "expand"}) {
        TSjreOptions options;
        options.Command = command;
        options.Grep = !(mode & 1);
        options.Fuzzy = mode & 2;
        options.Synonym = mode & 4;
        std::string out;
        try {
            RunSjreCommand(options, pattern, out);
        } catch (const ERegExpParser& e) {
            FUZZ_CHECK(e.ErrorPos >= 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t nul = rest.find('\0');
    const std::string pattern = rest.substr(0, nul);
    const std::string text = nul == std::string::npos ? std::string() : rest.substr(nul + 1);
    if (mode & 1) {
        RunPlain(pattern, text);
    } else {
        RunGrep(mode, pattern, text);
    }
    if (mode & 8) RunDumps(mode, pattern);
    return 0;
}
