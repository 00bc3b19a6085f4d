// Reading sjgrep's command line.
#include "cli/SjgrepOptions.h"

#include <getopt.h>

#include <cstring>

namespace {

// Long options without a short form get codes above the byte range.
enum : int { OptFuzzy = 256, OptBytes, OptHelp, OptVersion };

const char* const ShortOptions = "clLvHhqs";

const option LongOptions[] = {
    {"count", no_argument, nullptr, 'c'},
    {"files-with-matches", no_argument, nullptr, 'l'},
    {"files-without-match", no_argument, nullptr, 'L'},
    {"invert-match", no_argument, nullptr, 'v'},
    {"with-filename", no_argument, nullptr, 'H'},
    {"no-filename", no_argument, nullptr, 'h'},
    {"quiet", no_argument, nullptr, 'q'},
    {"silent", no_argument, nullptr, 'q'},
    {"no-messages", no_argument, nullptr, 's'},
    {"fuzzy", no_argument, nullptr, OptFuzzy},
    {"bytes", no_argument, nullptr, OptBytes},
    {"help", no_argument, nullptr, OptHelp},
    {"version", no_argument, nullptr, OptVersion},
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long rejected, as the user wrote it: "-x" for a short option (also inside a
// group), the whole argument for a long one.
std::string RejectedOption(int argc, char** argv) {
    if (optopt != 0) return std::string("-") + static_cast<char>(optopt);
    int index = optind - 1;
    return index > 0 && index < argc ? argv[index] : "?";
}

// A long option that abbreviates two or more options, such as --files.
bool IsAmbiguous(const std::string& arg) {
    if (arg.rfind("--", 0) != 0) return false;
    std::string name = arg.substr(2, arg.find('=') - 2);
    int matches = 0;
    for (const option* o = LongOptions; o->name != nullptr; ++o)
        if (std::strncmp(o->name, name.c_str(), name.size()) == 0) ++matches;
    return matches > 1;
}

}  // namespace

const char* const SjgrepUsage = "usage: sjgrep [OPTION]... [--] PATTERN [FILE]...\n";

SjgrepOptions ParseSjgrepArguments(int argc, char** argv) {
    SjgrepOptions options;
    optind = 0;  // start afresh: getopt_long keeps its place in globals
    opterr = 0;  // the messages are ours
    int code;
    while ((code = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr)) != -1) {
        switch (code) {
            case 'c':
                options.Count = true;
                break;
            case 'l':
                options.List = TListFiles::WithSelected;
                break;
            case 'L':
                options.List = TListFiles::WithoutSelected;
                break;
            case 'v':
                options.Invert = true;
                break;
            case 'H':
                options.FileNames = TFileNamePrefix::Always;
                break;
            case 'h':
                options.FileNames = TFileNamePrefix::Never;
                break;
            case 'q':
                options.Quiet = true;
                break;
            case 's':
                options.NoMessages = true;
                break;
            case OptFuzzy:
                options.Fuzzy = true;
                break;
            case OptBytes:
                options.Bytes = true;
                break;
            case OptHelp:
                options.Help = true;
                break;
            case OptVersion:
                options.Version = true;
                break;
            default: {
                std::string rejected = RejectedOption(argc, argv);
                if (IsAmbiguous(rejected))
                    throw ESjgrepUsage("ambiguous option \"" + rejected + "\"");
                throw ESjgrepUsage("unknown option \"" + rejected +
                                   "\" (use -- before a pattern that begins with -)");
            }
        }
    }
    if (options.Help || options.Version) return options;
    if (optind >= argc) throw ESjgrepUsage("no PATTERN given");
    options.Pattern = argv[optind++];
    options.Files.assign(argv + optind, argv + argc);
    if (options.Files.empty()) options.Files.push_back("-");
    return options;
}

bool PrefixFileNames(const SjgrepOptions& options) {
    switch (options.FileNames) {
        case TFileNamePrefix::Always:
            return true;
        case TFileNamePrefix::Never:
            return false;
        default:
            return options.Files.size() > 1;
    }
}

std::string SjgrepHelp() {
    return std::string(SjgrepUsage) +
           "Prints the lines of Shift_JIS (CP932) text files that hold a match of PATTERN.\n"
           "With no FILE, or where FILE is -, reads standard input.\n"
           "\n"
           "Options (short ones may be grouped: -cH):\n"
           "  -c, --count                the number of selected lines per file\n"
           "  -l, --files-with-matches   only the names of files with a selected line\n"
           "  -L, --files-without-match  only the names of files without one\n"
           "  -v, --invert-match         select the lines that hold no match\n"
           "  -H, --with-filename        the file name before each line, even with one FILE\n"
           "  -h, --no-filename          never the file name\n"
           "  -q, --quiet, --silent      no output; stop at the first selected line\n"
           "  -s, --no-messages          no messages about missing or unreadable files\n"
           "      --fuzzy                each character also matches its variants:\n"
           "                             full and half width, kanji and circled numerals,\n"
           "                             hiragana, katakana and half-width katakana, ...\n"
           "      --bytes                PATTERN and output in raw CP932 instead of UTF-8\n"
           "      --help                 print this help and exit\n"
           "      --version              print the version and exit\n"
           "\n"
           "Output: LineNo:Line for each selected line, FILE:LineNo:Line with two or more\n"
           "files; \"(standard input)\" stands for the name of standard input.\n"
           "\n"
           "Pattern: characters match themselves; . any character; [abc] [a-z] [^a] classes;\n"
           "( ) groups; a|b either; * + ? repeat 0 or more, 1 or more, 0 or 1 times;\n"
           "^ at the start and $ at the end of PATTERN anchor it to the line; \\ escapes:\n"
           "\\t \\n \\r \\b, \\x41 (hexadecimal), \\101 (octal), \\. for a plain dot.\n"
           "\n"
           "Exit status: 0 when a line was selected, 1 when none was, 2 on an error\n"
           "(with -q, 0 as soon as a line is selected, even after an error).\n";
}
