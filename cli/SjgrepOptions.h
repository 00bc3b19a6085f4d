// sjgrep's command line: the options in their usual grep meaning, read with getopt_long, so
// short options group (-cH), options may also follow the operands, and -- ends them.
// SjgrepHelp is the text of --help; the manual page lists the same options.
// Tested by sjgrep_arguments_test and sjgrep_options_test.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "grep/InputSniffer.h"
#include "regex/CompileOptions.h"

// -l and -L: list the names of the files with / without a selected line instead of lines.
enum class TListFiles { No, WithSelected, WithoutSelected };
// -H and -h: the file name before each output line always, never, or with two or more files.
enum class TFileNamePrefix { Auto, Always, Never };

// --color: highlight never, always, or when standard output is a terminal (and NO_COLOR is unset).
enum class TColorWhen { Never, Always, Auto };
// --binary-files: a binary file is searched and said to match, read as text, or passed over.
enum class TBinaryFiles { Binary, Text, WithoutMatch };

struct SjgrepOptions {
    bool Fuzzy = false;  // --fuzzy: each character also matches its variants
    bool Bytes = false;  // --bytes: PATTERN and output are raw CP932
    // An EUC-JP locale: the typed patterns arrive in EUC-JP (and are kept as UTF-8 here), lines
    // and messages are written in EUC-JP (set by sjgrep's main).
    bool EucJpTerminal = false;
    // A CP932 locale: the terminal reads CP932 (set by sjgrep's main).
    bool Cp932Terminal = false;
    bool Count = false;                // -c: the number of selected lines per file
    bool Invert = false;               // -v: select the lines that hold no match
    bool Quiet = false;                // -q: no output; stop at the first selected line
    bool NoMessages = false;           // -s: no messages about files that cannot be read
    TListFiles List = TListFiles::No;  // the last of -l / -L wins
    TFileNamePrefix FileNames = TFileNamePrefix::Auto;  // the last of -H / -h wins
    bool LineNumbers = true;                            // -n / -N: the last wins
    bool FixedStrings = false;                          // -F: the patterns are plain strings
    // -E grep's extended syntax, -G grep's basic one; neither: sjgrep's own (CompileOptions.h).
    TRegExpSyntax Syntax = TRegExpSyntax::Own;
    bool IgnoreCase = false;    // -i: ASCII and full-width letters in either case
    bool WordRegexp = false;    // -w: matches bounded by non-word characters
    bool LineRegexp = false;    // -x: matches of the whole line
    bool OnlyMatching = false;  // -o: each match on a line of its own
    bool ByteOffsets = false;   // -b: the offset of each line (-o: each match) in the file
    long long MaxCount = -1;    // -m: the most lines selected per file; -1 no limit
    long long Before = 0;       // -B (and -C, -NUM)
    long long After = 0;        // -A (and -C, -NUM)
    bool ContextGiven = false;  // one of them was given, 0 too: "--" between groups
    // --group-separator (the line between groups of context); --no-group-separator: none.
    std::string GroupSeparator = "--";
    bool NoGroupSeparator = false;
    bool NullAfterName = false;    // -Z: a NUL after each file name instead of ":" or a line end
    std::string Label;             // --label: the name of standard input (empty: the usual one)
    bool SkipDirectories = false;  // -d skip: folder operands are passed over
    TColorWhen Color = TColorWhen::Never;
    TBinaryFiles BinaryFiles = TBinaryFiles::Binary;  // -a, -I, --binary-files
    bool LineBuffered = false;                        // --line-buffered: flush after every line
    bool Recursive = false;    // -r / -R: search the trees of folder operands
    bool FollowLinks = false;  // -R: also follow symbolic links met inside folders
    // --include (true) / --exclude (false) GLOBs in order; --exclude-dir GLOBs.
    std::vector<std::pair<std::string, bool>> FileGlobs;
    std::vector<std::string> ExcludeDirGlobs;
    TEncodingChoice Encoding = TEncodingChoice::Auto;  // --encoding
    bool SearchZip = false;  // --search-zip: gzip, bzip2 and xz data decompressed
    bool Help = false;
    bool Version = false;
    // The patterns as given (UTF-8, or CP932 with --bytes: the raw form of those typed, see
    // platform/Arguments.h): those of -e and -f in order, or the first operand when there is
    // neither; a -f file's lines decoded from the file's own encoding (DecodePatternFile). A
    // line is selected when any of them matches.
    std::vector<std::string> Patterns;
    // Where each pattern came from: "FILE:LINE" for a line of a -f file, empty when typed.
    std::vector<std::string> PatternOrigins;
    // "-" (standard input) when none is given; empty with -r and none given (the tree of ".").
    std::vector<std::string> Files;
};

// A command line sjgrep cannot run; the message says what is wrong, in grep's words.
// WithUsage: the usage line and the pointer to --help follow the message.
class ESjgrepUsage : public std::runtime_error {
  public:
    explicit ESjgrepUsage(const std::string& message, bool withUsage = true)
        : std::runtime_error(message), WithUsage(withUsage) {}
    bool WithUsage;
};

// Reads the arguments (argv[0] is the program). Raises ESjgrepUsage for an unknown option, a bad
// option argument, a -f FILE that cannot be read or a missing PATTERN; with --help or --version
// the operands are not required. May reorder argv, as getopt_long does.
// rawByDefault: the terminal is CP932 (a CP932 locale): the patterns and the output are raw
// CP932 as with --bytes.
SjgrepOptions ParseSjgrepArguments(int argc, char** argv, bool rawByDefault = false);

// Whether the file name goes before each output line, for the given options.
bool PrefixFileNames(const SjgrepOptions& options);

// The English texts (message ids): print them through _().
extern const char* const SjgrepUsage;
// What follows a usage error's message: the usage line and where to read more.
extern const char* const SjgrepTryHelp;
// The answer to --help: usage, every option, the pattern syntax in brief, the exit status.
std::string SjgrepHelp();
