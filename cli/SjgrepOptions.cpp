// Reading sjgrep's command line. Usage errors use grep's words, with the option as typed.
#include "cli/SjgrepOptions.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "cli/SjgrepPattern.h"
#include "grep/Decompressor.h"
#include "platform/Arguments.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Translate.h"

namespace {

// Long options without a short form get codes above the byte range.
enum : int {
    // Starting at 256 keeps these codes apart from every value getopt_long can return for a short
    // option, a byte, and from -1, '?' and ':'. The enumerators below count on from here, one code
    // per long-only option.
    OptFuzzy = 256,
    OptBytes,
    OptHelp,
    OptColor,
    OptBinaryFiles,
    OptLineBuffered,
    OptInclude,
    OptExclude,
    OptExcludeDir,
    OptEncoding,
    OptLabel,
    OptGroupSeparator,
    OptNoGroupSeparator,
    OptExcludeFrom,
    OptNoIgnoreCase,
    OptSearchZip,
};

// The leading ':' makes getopt_long tell a missing argument (':') from an unknown option ('?').
const char* const ShortOptions = ":clLvHhqsnNbe:f:FEGiwxom:A:B:C:aIVrRZd:0123456789";

// Long options that have a short form return its letter, so the switch below treats "--count" and
// "-c" alike. Synonyms share a code ("--quiet"/"--silent", "--color"/"--colour"), which Candidates
// treats as one meaning. The all-null entry ends the table for both getopt_long and Candidates.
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
    {"line-number", no_argument, nullptr, 'n'},
    {"no-line-number", no_argument, nullptr, 'N'},
    {"regexp", required_argument, nullptr, 'e'},
    {"file", required_argument, nullptr, 'f'},
    {"fixed-strings", no_argument, nullptr, 'F'},
    {"extended-regexp", no_argument, nullptr, 'E'},
    {"basic-regexp", no_argument, nullptr, 'G'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"word-regexp", no_argument, nullptr, 'w'},
    {"line-regexp", no_argument, nullptr, 'x'},
    {"only-matching", no_argument, nullptr, 'o'},
    {"max-count", required_argument, nullptr, 'm'},
    {"after-context", required_argument, nullptr, 'A'},
    {"before-context", required_argument, nullptr, 'B'},
    {"context", required_argument, nullptr, 'C'},
    {"color", optional_argument, nullptr, OptColor},
    {"colour", optional_argument, nullptr, OptColor},
    {"text", no_argument, nullptr, 'a'},
    {"binary-files", required_argument, nullptr, OptBinaryFiles},
    {"line-buffered", no_argument, nullptr, OptLineBuffered},
    {"recursive", no_argument, nullptr, 'r'},
    {"dereference-recursive", no_argument, nullptr, 'R'},
    {"include", required_argument, nullptr, OptInclude},
    {"exclude", required_argument, nullptr, OptExclude},
    {"exclude-dir", required_argument, nullptr, OptExcludeDir},
    {"encoding", required_argument, nullptr, OptEncoding},
    {"null", no_argument, nullptr, 'Z'},
    {"byte-offset", no_argument, nullptr, 'b'},
    {"label", required_argument, nullptr, OptLabel},
    {"directories", required_argument, nullptr, 'd'},
    {"group-separator", required_argument, nullptr, OptGroupSeparator},
    {"no-group-separator", no_argument, nullptr, OptNoGroupSeparator},
    {"exclude-from", required_argument, nullptr, OptExcludeFrom},
    {"no-ignore-case", no_argument, nullptr, OptNoIgnoreCase},
    {"search-zip", no_argument, nullptr, OptSearchZip},
    {"fuzzy", no_argument, nullptr, OptFuzzy},
    {"bytes", no_argument, nullptr, OptBytes},
    {"help", no_argument, nullptr, OptHelp},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The argument getopt_long stopped at, as typed.
std::string CurrentArgument(int argc, char** argv) {
    // Index 0 is the program name and is never reported. An index outside the arguments gives an
    // empty string, which Rejected then treats as neither a long option nor one with "=".
    int index = optind - 1;
    return index > 0 && index < argc ? argv[index] : "";
}

// The text before the first "=", or the whole argument when it has none: "--regexp=x" gives
// "--regexp", "--count" stays "--count".
std::string LongName(const std::string& arg) {
    return arg.substr(0, arg.find('='));
}

// The long options an abbreviation such as --files stands for (one name per meaning).
std::vector<std::string> Candidates(const std::string& arg) {
    // Drops the leading "--", which every caller's argument has: "--files=x" gives "files".
    std::string name = LongName(arg).substr(2);
    std::vector<std::string> names;
    std::set<int> meanings;
    for (const option* o = LongOptions; o->name != nullptr; ++o) {
        // strncmp over the typed length only, so each option whose name starts with what was typed
        // counts as a candidate.
        if (std::strncmp(o->name, name.c_str(), name.size()) != 0) continue;
        // An exact name settles the question even when longer names share it as a prefix:
        // "--exclude" is not ambiguous with "--exclude-dir" or "--exclude-from".
        if (std::strlen(o->name) == name.size()) return {o->name};  // an exact name
        // Only the first name of each code is kept. "--col" matches "color" and "colour", but both
        // give OptColor, so one name is listed. "--files" matches 'l' and 'L' and lists two, which
        // makes it ambiguous.
        if (meanings.insert(o->val).second) names.push_back(o->name);
    }
    return names;
}

// Turns getopt_long's ':' or '?' into a usage error worded as grep words it and throws. Because it
// never returns, the switch's default case cannot fall through into the next iteration.
[[noreturn]] void Rejected(int code, int argc, char** argv) {
    std::string arg = CurrentArgument(argc, argv);
    const bool isLong = arg.rfind("--", 0) == 0;
    // A value given to a long option that takes none ("--count=3"): glibc's getopt_long says so
    // with '?', the BSD one of MinGW with ':' as for a missing value. Told alike below.
    if (code == ':' && !(isLong && arg.find('=') != std::string::npos)) {
        if (isLong) {
            // Named in full, as grep names it ("--reg": '--regexp').
            std::vector<std::string> names = Candidates(arg);
            // If the abbreviation resolves to one option, that option is named in full. Otherwise
            // the name is given as typed, without any "=value".
            std::string name = names.size() == 1 ? "--" + names.front() : LongName(arg);
            throw ESjgrepUsage(Substitute(_("option '%1' requires an argument"), {name}));
        }
        // For a short option, optopt holds the letter that lacked its argument: "-e" alone gives
        // "option requires an argument -- 'e'".
        throw ESjgrepUsage(Substitute(_("option requires an argument -- '%1'"),
                                      {std::string(1, static_cast<char>(optopt))}));
    }
    // A short option that reaches this point is an unknown letter, which optopt names.
    if (!isLong)
        throw ESjgrepUsage(
            Substitute(_("invalid option -- '%1'"), {std::string(1, static_cast<char>(optopt))}));
    // Two or more meanings list every candidate in table order, each as " '--name'", after the
    // name as typed.
    std::vector<std::string> names = Candidates(arg);
    if (names.size() > 1) {
        std::string possibilities;
        for (const std::string& name : names) possibilities += " '--" + name + "'";
        throw ESjgrepUsage(Substitute(_("option '%1' is ambiguous; possibilities:%2"),
                                      {LongName(arg), possibilities}));
    }
    // One meaning plus an "=" means a value was given to an option that takes none. "--count=3"
    // gives names {"count"} and the message names '--count'.
    if (names.size() == 1 && arg.find('=') != std::string::npos)
        throw ESjgrepUsage(
            Substitute(_("option '--%1' doesn't allow an argument"), {names.front()}));
    // No option matches the prefix: the whole argument is quoted as typed, "=value" included.
    throw ESjgrepUsage(Substitute(_("unrecognized option '%1'"), {arg}));
}

// A count argument: a decimal number from 0 up.
bool ReadCount(const char* text, long long& value) {
    // The empty string is refused here, because strtoll would read it as 0 and a count given as ""
    // would otherwise pass.
    if (*text == '\0') return false;
    char* end = nullptr;
    // Clearing errno first means an ERANGE seen below can only have come from this strtoll call.
    errno = 0;
    long long n = std::strtoll(text, &end, 10);
    // Trailing characters are refused ("3x", "1.5"), and so is any negative value ("-1"). strtoll
    // still skips leading white space and accepts a "+", so " 5" and "+5" read as 5.
    if (*end != '\0' || n < 0) return false;
    // An overflow past LLONG_MAX saturates, so "99999999999999999999" counts as the largest value
    // rather than failing. Negative overflow was already refused above.
    value = errno == ERANGE ? LLONG_MAX : n;
    return true;
}

// The shared check for -A, -B, -C and -NUM. The message quotes the argument as typed: "x: invalid
// context length argument".
long long ContextLength(const char* text) {
    long long value = 0;
    if (!ReadCount(text, value))
        throw ESjgrepUsage(Substitute(_("%1: invalid context length argument"), {text}), false);
    return value;
}

// -f FILE's bytes, or a usage error naming it.
std::string ReadPatternFile(const std::string& name) {
    // The whole file is read into memory as bytes. Any decoding is left to the caller.
    std::string text;
    try {
        TByteFile file(name);
        char buffer[65536];
        while (size_t n = file.BlockRead(buffer, sizeof buffer)) text.append(buffer, n);
    } catch (const EInOutError& e) {
        // The system's reason comes as CP932 (platform/SystemErrors); messages print as UTF-8.
        throw ESjgrepUsage(name + ": " + Cp932ToUtf8(e.Message()), false);
    }
    // Only EInOutError is turned into a usage error here. Any other exception the file raises
    // passes through unchanged.
    return text;
}

// -f FILE: one pattern a line (CR LF or LF); a last line without a line end counts too. Each
// pattern's origin is "FILE:LINE", for its errors.
void AddPatternsFromFile(const std::string& name, const std::string& text, SjgrepOptions& options) {
    // Empty text yields no pattern at all, and a final "\n" adds no empty pattern, because the
    // loop stops once start reaches the end. For "ab\r\ncd" the result is "ab" from "F:1" and "cd"
    // from "F:2". An empty line in the middle is kept as an empty pattern.
    size_t start = 0;
    for (long line = 1; start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string pattern = text.substr(start, end - start);
        // Only one CR before the LF is dropped, so a line ending in "\r\r\n" keeps one CR in its
        // pattern.
        if (!pattern.empty() && pattern.back() == '\r') pattern.pop_back();
        options.Patterns.push_back(pattern);
        // Patterns and PatternOrigins grow together, one origin per pattern, and stay parallel.
        options.PatternOrigins.push_back(name + ":" + std::to_string(line));
        start = end + 1;
    }
}

// A null argument means "--color" was given without "=WHEN", which counts as auto. Each of the
// three choices also accepts the two synonyms that grep takes.
TColorWhen ColorWhen(const char* argument) {
    if (argument == nullptr) return TColorWhen::Auto;
    std::string when = argument;
    if (when == "always" || when == "yes" || when == "force") return TColorWhen::Always;
    if (when == "never" || when == "no" || when == "none") return TColorWhen::Never;
    if (when == "auto" || when == "tty" || when == "if-tty") return TColorWhen::Auto;
    throw ESjgrepUsage(Substitute(_("invalid argument '%1' for '--color'"), {when}));
}

// Only these three exact spellings are accepted. Anything else is a usage error.
TBinaryFiles BinaryFilesType(const std::string& type) {
    if (type == "binary") return TBinaryFiles::Binary;
    if (type == "text") return TBinaryFiles::Text;
    if (type == "without-match") return TBinaryFiles::WithoutMatch;
    throw ESjgrepUsage(_("unknown binary-files type"), false);
}

// A folder GLOB as grep takes it: a trailing "/" (as a shell's completion writes it) is no part
// of the name.
std::string FolderGlob(std::string glob) {
    while (glob.size() > 1 && glob.back() == '/') glob.pop_back();
    return glob;
}

// --exclude-from=FILE: one GLOB a line.
void AddExcludesFromFile(const std::string& name, SjgrepOptions& options) {
    // The file is read as raw bytes at the point where the option appears. Its GLOBs therefore
    // fall into FileGlobs in command-line order among the --include and --exclude ones.
    const std::string text = ReadPatternFile(name);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string glob = text.substr(start, end - start);
        if (!glob.empty() && glob.back() == '\r') glob.pop_back();
        // Unlike -f, empty lines are skipped here, and every GLOB read counts as an exclude
        // (false).
        if (!glob.empty()) options.FileGlobs.emplace_back(glob, false);
        start = end + 1;
    }
}

// "-" means standard input, so it is never looked up on disk as a path.
bool IsDirectory(const std::string& name) {
    return name != "-" && StatusOf(name).Kind == FileKind::Directory;
}

}  // namespace

// Marked with N_ only. Both texts are translated through _ where they are printed, and SjgrepHelp
// begins with the first.
const char* const SjgrepUsage = N_("usage: sjgrep [OPTION]... [--] PATTERN [FILE]...\n");
const char* const SjgrepTryHelp =
    N_("Usage: sjgrep [OPTION]... [--] PATTERN [FILE]...\n"
       "Try 'sjgrep --help' for more information.\n");

// rawByDefault presets Bytes before any option is read, so --bytes can turn raw mode on but
// nothing turns it off.
SjgrepOptions ParseSjgrepArguments(int argc, char** argv, bool rawByDefault) {
    SjgrepOptions options;
    options.Bytes = rawByDefault;
    bool patternsGiven = false;
    // The patterns of -e (false) and the names of -f files (true) in order: the files are read
    // once --bytes is known.
    std::vector<std::pair<bool, std::string>> sources;
    // The -1 sentinel tells "not given" apart from an explicit 0, which the resolution after the
    // loop relies on.
    long long after = -1, before = -1, context = 0;  // -1: not given
    // Setting optind to 0 rather than 1 also makes glibc's getopt_long reset its internal state,
    // so the arguments can be parsed more than once in one process.
    optind = 0;               // start afresh: getopt_long keeps its place in globals
    // With opterr at 0, getopt_long prints nothing itself. Rejected builds every message instead.
    opterr = 0;               // the messages are ours
    int matcher = 0;          // -E, -F or -G
    std::string digits;       // the digits of -NUM so far
    // This flag is what joins "-12" into twelve, while "-1 -2" stays two separate numbers, the
    // last of which wins.
    bool digitsOpen = false;  // the last option was a digit with more of its argument to come
    bool contextGiven = false;
    int code;
    while (true) {
        // optind is still 0 before the first call, yet the first argument getopt_long reads is
        // argv[1], hence the max.
        const int argumentBefore = std::max(optind, 1);
        code = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
        if (code == -1) break;
        // getopt stays on an argument while it has more letters: a digit that leaves it there
        // is followed by another of the same argument.
        const bool digit = code >= '0' && code <= '9';
        // The destructor runs at the end of each pass, after the switch, and also when a case
        // throws. It records whether this option was a digit and optind stayed put, meaning more
        // letters of the same argument follow. For "-12", '1' leaves optind on "-12" (open) and
        // '2' moves it on (closed).
        struct TDigitsAfter {
            bool& Open;
            bool Digit;
            int Before;
            ~TDigitsAfter() { Open = Digit && optind == Before; }
        } digitsAfter{digitsOpen, digit, argumentBefore};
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
            case 'n':
                options.LineNumbers = true;
                break;
            case 'N':
                options.LineNumbers = false;
                break;
            case 'e':
                sources.emplace_back(false, optarg);
                patternsGiven = true;
                break;
            case 'f':
                sources.emplace_back(true, optarg);
                patternsGiven = true;
                break;
            case 'F':
            case 'E':
            case 'G':
                // One way of reading the patterns, as grep: two different ones are refused.
                if (matcher != 0 && matcher != code)
                    throw ESjgrepUsage(_("conflicting matchers specified"), false);
                matcher = code;
                // -F leaves Syntax as it was, so an earlier setting, or the default, remains in
                // the options alongside FixedStrings.
                options.FixedStrings = code == 'F';
                if (code != 'F')
                    options.Syntax = code == 'E' ? TRegExpSyntax::Extended : TRegExpSyntax::Basic;
                break;
            case 'i':
                options.IgnoreCase = true;
                break;
            case 'w':
                options.WordRegexp = true;
                break;
            case 'x':
                options.LineRegexp = true;
                break;
            case 'o':
                options.OnlyMatching = true;
                break;
            case 'm':
                // -m takes the same rules as the context counts, so "-m 0" is valid. The message
                // differs from ContextLength's.
                if (!ReadCount(optarg, options.MaxCount))
                    throw ESjgrepUsage(_("invalid max count"), false);
                break;
            case 'A':
                after = ContextLength(optarg);
                break;
            case 'B':
                before = ContextLength(optarg);
                break;
            case 'C':
                context = ContextLength(optarg);
                contextGiven = true;
                break;
            case OptColor:
                options.Color = ColorWhen(optarg);
                break;
            case 'a':
                options.BinaryFiles = TBinaryFiles::Text;
                break;
            case 'I':
                options.BinaryFiles = TBinaryFiles::WithoutMatch;
                break;
            case OptBinaryFiles:
                options.BinaryFiles = BinaryFilesType(optarg);
                break;
            case OptLineBuffered:
                options.LineBuffered = true;
                break;
            case 'r':
                // -r, -R and "-d recurse" each set FollowLinks, so the last of them decides
                // whether links are followed.
                options.Recursive = true;
                options.FollowLinks = false;
                break;
            case 'R':
                options.Recursive = options.FollowLinks = true;
                break;
            case OptInclude:
                // Includes (true) and excludes (false) share one list in command-line order, so
                // whoever reads FileGlobs sees the order in which they were typed.
                options.FileGlobs.emplace_back(optarg, true);
                break;
            case OptExclude:
                options.FileGlobs.emplace_back(optarg, false);
                break;
            case OptExcludeDir:
                options.ExcludeDirGlobs.emplace_back(FolderGlob(optarg));
                break;
            case OptExcludeFrom:
                AddExcludesFromFile(optarg, options);
                break;
            case 'Z':
                options.NullAfterName = true;
                break;
            case 'b':
                options.ByteOffsets = true;
                break;
            case OptLabel:
                options.Label = optarg;
                break;
            case OptGroupSeparator:
                // A --group-separator given after --no-group-separator turns separators back on.
                // The last of the two wins either way.
                options.GroupSeparator = optarg;
                options.NoGroupSeparator = false;
                break;
            case OptNoGroupSeparator:
                options.NoGroupSeparator = true;
                break;
            case OptNoIgnoreCase:
                options.IgnoreCase = false;
                break;
            case OptSearchZip:
                // The check happens at parse time, so a build without decompression refuses the
                // option before any file is opened.
                if (!DecompressionAvailable())
                    throw ESjgrepUsage(
                        _("--search-zip is not available in the Windows build: decompress the "
                          "files first"),
                        false);
                options.SearchZip = true;
                break;
            case 'd': {
                const std::string action = optarg;
                // "-d recurse" acts as -r. "skip" and "read" both turn Recursive off, so "-r -d
                // skip" ends up not recursive.
                if (action == "recurse") {
                    options.Recursive = true;
                    options.FollowLinks = false;
                    options.SkipDirectories = false;
                } else if (action == "skip" || action == "read") {
                    options.Recursive = false;
                    options.SkipDirectories = action == "skip";
                } else {
                    throw ESjgrepUsage(
                        Substitute(_("invalid argument '%1' for '--directories'"), {action}));
                }
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                // -NUM is -C NUM; the digits of one argument make one number ("-12").
                if (!digitsOpen) digits.clear();
                digits += static_cast<char>(code);
                context = ContextLength(digits.c_str());
                contextGiven = true;
                break;
            case OptEncoding:
                // ParseEncodingChoice writes the choice into options.Encoding. If it returns
                // false, the message lists the accepted names.
                if (!ParseEncodingChoice(optarg, options.Encoding))
                    throw ESjgrepUsage(Substitute(
                        _("invalid argument '%1' for '--encoding' (auto, cp932, utf-8, utf-16, "
                          "utf-16le, utf-16be, euc-jp or iso-2022-jp)"),
                        {optarg}));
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
            case 'V':
                options.Version = true;
                break;
            default:
                // This catches '?' and ':' from getopt_long, together with any code the switch
                // does not handle.
                Rejected(code, argc, argv);
        }
    }
    // As grep: -C gives the length only where -A or -B does not, whatever their order.
    options.After = after >= 0 ? after : context;
    options.Before = before >= 0 ? before : context;
    // Any context option counts as given, even a length of 0 such as "-C 0" or "-0".
    options.ContextGiven = contextGiven || after >= 0 || before >= 0;
    // This returns before patterns and files are read, so "sjgrep --help" needs no pattern and
    // opens no -f file.
    if (options.Help || options.Version) return options;
    if (!patternsGiven) {
        // Without -e or -f, the first operand left after the options is the pattern. If there is
        // none, that is a usage error.
        if (optind >= argc) throw ESjgrepUsage(_("no PATTERN given"));
        sources.emplace_back(false, argv[optind++]);
    }
    // Sources are handled in command-line order, so -e patterns and the lines of -f files keep
    // their relative order. -f files are decoded only now, so "-f x --bytes" still decodes x with
    // --bytes in force.
    for (const auto& [isFile, text] : sources) {
        if (isFile) {
            AddPatternsFromFile(text, DecodePatternFile(ReadPatternFile(text), options.Bytes),
                                options);
        } else {
            // Raw patterns typed on the command line are bytes.
            options.Patterns.push_back(options.Bytes ? RawArgument(text) : text);
            // An empty origin for a typed pattern keeps PatternOrigins aligned with Patterns.
            options.PatternOrigins.emplace_back();
        }
    }
    // Every operand after the pattern is a file to search.
    options.Files.assign(argv + optind, argv + argc);
    // Without operands, a plain search reads standard input. A recursive one keeps the list empty,
    // which the help describes as searching ".".
    if (options.Files.empty() && !options.Recursive) options.Files.push_back("-");
    return options;
}

// Decides whether output lines carry the file name. -H and -h win outright, and only the default
// falls to the rule below.
bool PrefixFileNames(const SjgrepOptions& options) {
    switch (options.FileNames) {
        case TFileNamePrefix::Always:
            return true;
        case TFileNamePrefix::Never:
            return false;
        default:
            // As grep: two or more operands, or a tree (-r with a folder or no operand).
            return options.Files.size() > 1 ||
                   (options.Recursive && (options.Files.empty() || IsDirectory(options.Files[0])));
    }
}

// The usage line and the body are separate catalogue ids, each translated at the call, so the help
// follows the locale in force when it is printed.
std::string SjgrepHelp() {
    return std::string(_(SjgrepUsage)) +
           _("Prints the lines of Shift_JIS (CP932) text files that hold a match of PATTERN.\n"
             "With no FILE, or where FILE is -, reads standard input.\n"
             "\n"
             "Options (short ones may be grouped: -cH):\n"
             " Patterns:\n"
             "  -e, --regexp=PATTERN       a pattern (may be repeated; PATTERN operand not read)\n"
             "  -f, --file=FILE            patterns from FILE, one a line (empty: no line "
             "selected)\n"
             "  -F, --fixed-strings        the patterns are plain strings\n"
             "  -E, --extended-regexp      grep's extended syntax: {n,m}, [[:digit:]], \\w \\s\n"
             "  -G, --basic-regexp         grep's basic syntax: \\| \\+ \\? \\{n,m\\} \\( \\)\n"
             "  -i, --ignore-case          letters match either case (ASCII, full width,\n"
             "                             Greek, Cyrillic)\n"
             "      --no-ignore-case       letters match in their own case (the default)\n"
             "  -w, --word-regexp          matches bounded by non-word characters (see the "
             "manual)\n"
             "  -x, --line-regexp          matches of the whole line\n"
             "      --fuzzy                each character also matches its variants:\n"
             "                             full and half width, kanji and circled numerals,\n"
             "                             hiragana, katakana and half-width katakana, ...\n"
             " Selection and output:\n"
             "  -v, --invert-match         select the lines that hold no match\n"
             "  -m, --max-count=NUM        stop after NUM selected lines per file\n"
             "  -c, --count                the number of selected lines per file\n"
             "  -l, --files-with-matches   only the names of files with a selected line\n"
             "  -L, --files-without-match  only the names of files without one\n"
             "  -q, --quiet, --silent      no output; stop at the first selected line\n"
             "  -s, --no-messages          no messages about missing or unreadable files\n"
             "  -n, --line-number          the line number before each line (the default)\n"
             "  -N, --no-line-number       no line numbers\n"
             "  -H, --with-filename        the file name before each line, even with one FILE\n"
             "  -h, --no-filename          never the file name\n"
             "  -o, --only-matching        each match on a line of its own\n"
             "  -b, --byte-offset          the offset in the file's bytes of each line (with\n"
             "                             -o of each match) after its line number\n"
             "  -A, --after-context=NUM    NUM lines after each selected line\n"
             "  -B, --before-context=NUM   NUM lines before each selected line\n"
             "  -C, --context=NUM, -NUM    NUM lines before and after\n"
             "      --group-separator=SEP  SEP between groups of context lines (default --)\n"
             "      --no-group-separator   nothing between groups\n"
             "      --color[=WHEN], --colour[=WHEN]\n"
             "                             highlight matches, names and numbers; WHEN is never,\n"
             "                             always or auto (a terminal, NO_COLOR unset); colours\n"
             "                             from GREP_COLORS (ms, mt, fn, ln, bn, se, ne)\n"
             "      --line-buffered        write out every line at once\n"
             "  -a, --text                 read a binary file as text\n"
             "  -I                         pass over binary files\n"
             "      --binary-files=TYPE    binary (the default), text or without-match\n"
             "      --bytes                PATTERN and output in raw CP932 instead of UTF-8\n"
             "  -Z, --null                 a NUL after each file name instead of : or a line end\n"
             "      --label=LABEL          the name shown for standard input\n"
             " Files:\n"
             "  -r, --recursive            search the trees of folder operands (none: \".\"),\n"
             "                             in path order; symbolic links inside are skipped\n"
             "  -R, --dereference-recursive  the same, following symbolic links\n"
             "      --include=GLOB         search only files whose base name matches GLOB\n"
             "      --exclude=GLOB         skip files whose base name matches GLOB\n"
             "      --exclude-dir=GLOB     skip folders whose base name matches GLOB\n"
             "      --exclude-from=FILE    skip files whose base name matches a GLOB of FILE\n"
             "  -d, --directories=ACTION   folder operands: read (an error, the default), skip\n"
             "                             or recurse (as -r)\n"
             "      --search-zip           search gzip, bzip2 and xz files decompressed\n"
             "      --encoding=ENC         auto (the default), cp932, utf-8, utf-16, utf-16le,\n"
             "                             utf-16be, euc-jp or iso-2022-jp: how files are\n"
             "                             read; auto goes by a byte order mark (UTF-8,\n"
             "                             UTF-16), ISO-2022-JP's escapes, or the 32 KiB from\n"
             "                             the first non-ASCII byte: valid UTF-8 (a cut\n"
             "                             character waits for its rest), EUC-JP with kana,\n"
             "                             CP932 otherwise\n"
             "      --help                 print this help and exit\n"
             "  -V, --version              print the version and exit\n"
             "\n"
             "Output: LineNo:Line for each selected line, FILE:LineNo:Line with two or more\n"
             "files, LineNo-Line for context lines and -- between groups; \"(standard input)\"\n"
             "stands for the name of standard input. A file with a NUL byte in its first 32 KiB\n"
             "is binary: \"sjgrep: FILE: binary file matches\" instead of its lines.\n"
             "\n"
             "Pattern: characters match themselves; . any character; [abc] [a-z] [^a] classes;\n"
             "( ) groups; a|b either; * + ? repeat 0 or more, 1 or more, 0 or 1 times;\n"
             "^ at the start and $ at the end of PATTERN anchor it to the line; \\ escapes:\n"
             "\\t \\n \\r \\b, \\x41 (hexadecimal), \\101 (octal), \\. for a plain dot.\n"
             "Without -E, -F or -G this is sjgrep's own syntax; a yen sign is a character.\n"
             "A line is selected only by a match of at least one character: x* selects the\n"
             "lines that hold an x, and an empty PATTERN selects none.\n"
             "\n"
             "Exit status: 0 when a line was selected, 1 when none was, 2 on an error\n"
             "(with -q, 0 as soon as a line is selected, even after an error).\n");
}
