// sjre: shows what a pattern becomes at each stage of the engine.
//
//   sjre tokens|tree|nfa|dfa|expand [--grep] [--fuzzy] [--synonym] [--bytes] [--] PATTERN
//   sjre --help | --version
//
// The pattern arrives as UTF-8 (raw CP932 with --bytes) and everything printed goes out as
// UTF-8 (raw with --bytes). Exit 0 on success; a syntax error prints "error <pos>: <message>"
// as the last line on stdout, the error with its place in the pattern as typed (and the limit,
// for a pattern too large) on stderr, and exits 2; usage errors go to stderr and exit 2.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/PatternErrorReport.h"
#include "cli/PatternErrors.h"
#include "cli/SjreCommands.h"
#include "cli/ToolSupport.h"
#include "platform/Arguments.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/StandardStreams.h"
#include "platform/StopRequests.h"
#include "platform/Translate.h"
#include "platform/Version.h"
#include "regex/RegExpError.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitError = 2;

const char* const Usage =
    N_("usage: sjre tokens|tree|nfa|dfa|plan|expand [--grep] [--fuzzy] [--synonym] [--bytes] "
       "[--] PATTERN\n");

int UsageError(const std::string& message) {
    WriteErr("sjre: " + message + "\n" + _(Usage));
    return ExitError;
}

const char* const Help =
    N_("Shows what a pattern becomes at each stage of the engine.\n"
       "\n"
       "Commands:\n"
       "  tokens    the scanner's tokens, with the byte position after each\n"
       "  tree      the parse tree and its disjoint character-range leaves\n"
       "  nfa       the NFA's states and transitions\n"
       "  dfa       the DFA's states, and whether the pattern is a plain string\n"
       "  plan      the grep's search: strategy, required literals, byte classes\n"
       "  expand    the pattern after the dictionary passes\n"
       "\n"
       "Options:\n"
       "  --grep      compile as the grep does: ^ and $ stand for the line end (LF)\n"
       "  --fuzzy     expand through the built-in fuzzy character dictionary first\n"
       "  --synonym   run the (empty) synonym dictionary pass first\n"
       "  --bytes     PATTERN and output in raw CP932 instead of UTF-8\n"
       "  --help      print this help and exit\n"
       "  --version   print the version and exit\n"
       "\n"
       "A syntax error prints \"error <byte>: <message>\" as the last line and exits 2.\n");

// --help or --version anywhere before "--" answers at once, whatever else is given.
int AnswerInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") {
            WriteOut(std::string(_(Usage)) + _(Help));
            return ExitOk;
        }
        if (arg == "--version") {
            WriteOut(VersionText("sjre"));
            return ExitOk;
        }
    }
    return -1;
}

}  // namespace

int Main(int argc, char** argv) {
    if (int status = AnswerInfoOption(argc, argv); status >= 0) return status;
    if (argc < 2) return UsageError(_("no command given"));
    TSjreOptions options;
    options.Command = argv[1];
    if (!IsSjreCommand(options.Command))
        return UsageError(Substitute(_("unknown command \"%1\""), {options.Command}));

    const char* pattern = nullptr;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--grep") {
            options.Grep = true;
        } else if (!optionsEnded && arg == "--fuzzy") {
            options.Fuzzy = true;
        } else if (!optionsEnded && arg == "--synonym") {
            options.Synonym = true;
        } else if (!optionsEnded && arg == "--bytes") {
            options.Bytes = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError(Substitute(
                _("unknown option \"%1\" (use -- before a pattern that begins with -)"), {arg}));
        } else if (pattern != nullptr) {
            return UsageError(_("more than one PATTERN given"));
        } else {
            pattern = argv[i];
        }
    }
    if (pattern == nullptr) return UsageError(_("no PATTERN given"));

    // With --bytes the pattern and the dumps are raw CP932 on every system.
    const std::string typed = options.Bytes ? RawArgument(pattern) : std::string(pattern);
    SetRawOutput(options.Bytes);
    std::string text;
    try {
        text = options.Bytes ? typed : Utf8ToCp932(typed);
    } catch (const EConvertError& e) {
        ReportPatternError("sjre", typed, options.Bytes, e);
        return ExitError;
    }

    auto emit = [&](const std::string& cp932) {
        std::string out = options.Bytes ? cp932 : Cp932ToUtf8(cp932);
        WriteOut(out);
    };
    std::string out;
    try {
        RunSjreCommand(options, text, out);
        emit(out);
        return ExitOk;
    } catch (const ERegExpParser& e) {
        emit(out + "error " + std::to_string(e.ErrorPos) + ": " + e.what() + "\n");
        FlushOut();
        ReportPatternError("sjre", typed, options.Bytes, e);
        return ExitError;
    } catch (const Exception& e) {
        emit(out);
        FlushOut();
        WriteErr("sjre: " + PatternErrorText(e.what()) +
                 "\n");  // messages are text, even with --bytes
        return ExitError;
    }
}

int main(int argc, char** argv) {
    InitTranslation();
    TArguments arguments(argc, argv);
    ExitOnStopRequest();
    return RunTool("sjre", [&] { return Main(arguments.Count(), arguments.Values()); });
}
