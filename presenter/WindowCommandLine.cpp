// Reading the window program's command line.
#include "presenter/WindowCommandLine.h"

#include "platform/Translate.h"
#include "platform/Version.h"

// N_ leaves the text in English and only marks it for translation; HelpText translates it at run
// time with _().
const char* const WindowUsage = N_("usage: fromv075tov08 [--] [FILE.scd]\n");

namespace {

std::string HelpText() {
    return std::string(_(WindowUsage)) +
           _("Opens the window that converts a version 0.75 schedule file (.scd): choose the\n"
             "year, press ﾌｧｲﾙ変換 and pick the file; every record of that year is written to\n"
             "YEAR/SCDyyyymmdd.dat below the output folder shown in the window (保存先変更\n"
             "chooses it; at first the directory the program was started in).\n"
             "A FILE given here is where the file dialog starts, selected.\n"
             "\n"
             "  --help      print this help and exit\n"
             "  --version   print the version and exit\n"
             "\n"
             "Qt's own options, such as -platform NAME or -style NAME, are accepted as well.\n");
}

}  // namespace

// Every argument up to "--" is looked at, so "--help" after a FILE still answers; after "--",
// "--help" would be a file name.
std::optional<std::string> WindowInfoAnswer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") break;
        if (arg == "--help") return HelpText();
        if (arg == "--version") return VersionText("fromv075tov08");
    }
    return std::nullopt;
}

// Any argument of one character, "-" included, is a FILE, and after "--" so is "-x". The first
// error returns at once, with File holding what was read before it.
WindowArguments ParseWindowArguments(int argc, char** argv) {
    WindowArguments result;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            result.Error = Substitute(_("unknown option \"%1\""), {arg});
            return result;
        } else if (!result.File.empty()) {
            // A second operand is refused, even when it repeats the first.
            result.Error = _("more than one FILE given");
            return result;
        } else {
            result.File = arg;
        }
    }
    return result;
}
