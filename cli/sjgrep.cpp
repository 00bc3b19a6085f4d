// sjgrep: prints the lines of CP932 text files that hold a match of a pattern.
//
//   sjgrep [OPTION]... [--] PATTERN [FILE]...
//
// Each reported line prints as "LineNo:Line" ("FILE:LineNo:Line" with two or more files).
// The pattern arrives as UTF-8 and lines print as UTF-8; with --bytes both are raw CP932.
// --fuzzy expands the pattern through the built-in fuzzy character dictionary. The other
// options have their usual grep meaning (SjgrepOptions.h); with no FILE, or for FILE "-",
// standard input is read; -r / -R search folder trees (FileWalker.h), --encoding tells how
// files are read (each one is classified as CP932 or UTF-8 by default, InputSniffer.h).
// Exit 0 when a line was selected, 1 when none, 2 on any error (the other files are still
// searched when one cannot be opened).
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cli/FileWalker.h"
#include "cli/SearchWorkers.h"
#include "cli/SjgrepOptions.h"
#include "cli/SjgrepPattern.h"
#include "cli/SjgrepSearch.h"
#include "cli/ToolSupport.h"
#include "grep/Grep.h"
#include "grep/Transcoder.h"
#include "platform/Arguments.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/FolderWalk.h"
#include "platform/StopRequests.h"
#include "platform/Translate.h"
#include "platform/Version.h"
#include "regex/RegExpError.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitNoneSelected = 1;
constexpr int ExitError = 2;

int UsageError(const ESjgrepUsage& e) {
    WriteErr(std::string("sjgrep: ") + e.what() + "\n" + (e.WithUsage ? _(SjgrepTryHelp) : ""));
    return ExitError;
}

// The patterns typed on an EUC-JP terminal, into UTF-8 (those of -f files are read in their
// own encoding already); with --bytes they stay the bytes typed.
void TakeEucJpPatterns(SjgrepOptions& options) {
    options.EucJpTerminal = true;
    if (options.Bytes) return;
    for (size_t i = 0; i < options.Patterns.size(); ++i) {
        if (!options.PatternOrigins[i].empty()) continue;
        std::string utf8;
        TTranscoder(TTextEncoding::EucJp).Convert(options.Patterns[i], true, utf8);
        options.Patterns[i] = std::move(utf8);
    }
}

// Assigns the pattern (and the fuzzy switch); false after saying why it is no pattern.
bool SetPattern(TGrep& grep, const SjgrepOptions& options) {
    try {
        std::string pattern = SjgrepPattern(options);
        grep.Options = SjgrepRegExpOptions(options);
        grep.SetUseFuzzyCharDic(options.Fuzzy);
        grep.SetRegExp(pattern);
        return true;
    } catch (const Exception& e) {
        ReportSjgrepPatternError(options, e);
    }
    return false;
}

// The items one after another on this thread; returns the exit status.
int SearchInOrder(TGrep& grep, const SjgrepOptions& options, const std::vector<TWalkItem>& items) {
    TSjgrepSearch search(grep, options);
    for (const TWalkItem& item : items) {
        if (item.IsMessage) {
            if (options.NoMessages) continue;
            search.Flush();
            WriteErr("sjgrep: " + item.Name + "\n");
        } else {
            search.SearchFile(item.Name);
            if (search.Done()) break;
        }
    }
    search.Flush();
    return search.ExitStatus();
}

}  // namespace

int Main(int argc, char** argv) {
    SjgrepOptions options;
    // A CP932 terminal types and reads CP932: the pattern and the lines are its bytes, as with
    // --bytes, and the messages are turned into CP932 too.
    const bool cp932Terminal = LocaleIsCp932();
    if (cp932Terminal) WriteErrAsCp932();
    // An EUC-JP terminal: the patterns typed are taken into UTF-8, as a UTF-8 terminal types
    // them, and what is written goes out in EUC-JP.
    const bool eucJpTerminal = !cp932Terminal && LocaleIsEucJp();
    if (eucJpTerminal) WriteErrAsEucJp();
    try {
        options = ParseSjgrepArguments(argc, argv, cp932Terminal);
    } catch (const ESjgrepUsage& e) {
        return UsageError(e);
    }
    if (eucJpTerminal) TakeEucJpPatterns(options);
    options.Cp932Terminal = cp932Terminal;
    if (options.Help) {
        WriteOut(eucJpTerminal ? TerminalEucJp(SjgrepHelp()) : SjgrepHelp());
        return ExitOk;
    }
    if (options.Version) {
        WriteOut(VersionText("sjgrep"));
        return ExitOk;
    }

    TGrep grep(nullptr);
    if (!SetPattern(grep, options)) return ExitError;
    WriteErr(SjgrepSyntaxWarning(options));
    // -m 0 selects nothing anywhere: grep answers 1 without opening a file, and only -L, whose
    // answer is every file, still reads them.
    if (options.MaxCount == 0 && options.List != TListFiles::WithoutSelected)
        return ExitNoneSelected;

    // Where the walker's messages go: the list of items, or the workers' queue while it walks.
    std::function<void(TWalkItem)> addItem;
    TFileWalker walker(
        {options.Recursive, options.FollowLinks, options.FileGlobs, options.ExcludeDirGlobs},
        [&](const std::string& text) {
            addItem({text, true});
        });
    int status;
    if (options.Recursive) {
        const unsigned cores = std::thread::hardware_concurrency();
        if (cores > 1 && WorkersFit(options)) {
            // The tree's files are searched on every core while the walk goes on.
            TWalk walk = [&](const std::function<void(TWalkItem)>& add) {
                addItem = add;
                walker.Walk(options.Files, [&](const std::string& file) { add({file}); });
            };
            status = SearchWhileWalking(options, walk, grep, cores);
        } else {
            std::vector<TWalkItem> items;  // a tree's files and the walker's messages, in order
            addItem = [&](TWalkItem item) { items.push_back(std::move(item)); };
            walker.Walk(options.Files, [&](const std::string& file) { items.push_back({file}); });
            status = SearchInOrder(grep, options, items);
        }
    } else {
        TSjgrepSearch search(grep, options);
        for (const std::string& file : options.Files) {
            // --include and --exclude take operands too, as in grep; -d skip passes folders.
            if (file != "-" && !walker.FileIncluded(file, true)) continue;
            if (options.SkipDirectories && file != "-" &&
                KindFollowingLinks(file) == TEntryKind::Folder)
                continue;
            search.SearchFile(file);
            if (search.Done()) break;
        }
        search.Flush();
        status = search.ExitStatus();
    }
    // A folder that could not be read is an error, unless -q has its answer.
    if (walker.HadError() && !(options.Quiet && status == ExitOk)) return ExitError;
    return status;
}

int main(int argc, char** argv) {
    InitTranslation();
    TArguments arguments(argc, argv);
    ExitOnStopRequest();
    return RunTool("sjgrep", [&] { return Main(arguments.Count(), arguments.Values()); });
}
