// sjgrep's command line: the options in their usual grep meaning, read with getopt_long, so
// short options group (-cH), options may also follow the operands, and -- ends them.
// SjgrepHelp is the text of --help; the manual page lists the same options.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// -l and -L: list the names of the files with / without a selected line instead of lines.
enum class TListFiles { No, WithSelected, WithoutSelected };
// -H and -h: the file name before each output line always, never, or with two or more files.
enum class TFileNamePrefix { Auto, Always, Never };

struct SjgrepOptions {
    bool Fuzzy = false;                // --fuzzy: each character also matches its variants
    bool Bytes = false;                // --bytes: PATTERN and output are raw CP932
    bool Count = false;                // -c: the number of selected lines per file
    bool Invert = false;               // -v: select the lines that hold no match
    bool Quiet = false;                // -q: no output; stop at the first selected line
    bool NoMessages = false;           // -s: no messages about files that cannot be read
    TListFiles List = TListFiles::No;  // the last of -l / -L wins
    TFileNamePrefix FileNames = TFileNamePrefix::Auto;  // the last of -H / -h wins
    bool Help = false;
    bool Version = false;
    std::string Pattern;             // as given (UTF-8, or CP932 with --bytes)
    std::vector<std::string> Files;  // never empty: "-" (standard input) when none is given
};

// A command line sjgrep cannot run; the message says what is wrong.
class ESjgrepUsage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments (argv[0] is the program). Raises ESjgrepUsage for an unknown option or a
// missing PATTERN; with --help or --version the operands are not required. May reorder argv,
// as getopt_long does.
SjgrepOptions ParseSjgrepArguments(int argc, char** argv);

// Whether the file name goes before each output line, for the given options.
bool PrefixFileNames(const SjgrepOptions& options);

extern const char* const SjgrepUsage;
// The answer to --help: usage, every option, the pattern syntax in brief, the exit status.
std::string SjgrepHelp();
