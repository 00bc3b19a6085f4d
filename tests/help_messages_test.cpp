// The help file against what the programs say: every message of scdconv and of the window in the
// Japanese catalog (po/ja.po), and the window's own texts made by the presenter, has an entry in
// the help - a <dt> in the same words, "…" standing for what the message puts in (a name, a
// number) - so that a new or reworded message without its entry fails here. A sentence that is
// only ever part of other messages (what to do about a reason) may instead be quoted word for
// word in the help's explanations.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "presenter/BoxMessage.h"
#include "presenter/OutputFolder.h"
#include "presenter/WindowPresenter.h"
#include "presenter/YearField.h"

namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(SJ_SOURCE_DIR "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One entry of a .po file: its source references, its English and its translation.
struct CatalogEntry {
    std::vector<std::string> Sources;  // "cli/scdconv.cpp", without the line
    std::string English;
    std::string Japanese;
};

// The text of a .po string's quoted pieces, with its escapes undone.
std::string Unquoted(const std::string& quoted) {
    std::string text;
    bool inside = false;
    for (size_t i = 0; i < quoted.size(); ++i) {
        char c = quoted[i];
        if (c == '"') {
            inside = !inside;
        } else if (inside && c == '\\' && i + 1 < quoted.size()) {
            char next = quoted[++i];
            text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else if (inside) {
            text += c;
        }
    }
    return text;
}

std::vector<CatalogEntry> ReadCatalog(const std::string& po) {
    std::vector<CatalogEntry> entries;
    CatalogEntry entry;
    std::string* field = nullptr;
    std::string quoted;
    auto finishField = [&] {
        if (field != nullptr) *field = Unquoted(quoted);
        field = nullptr;
        quoted.clear();
    };
    auto finishEntry = [&] {
        finishField();
        if (!entry.English.empty()) entries.push_back(entry);
        entry = CatalogEntry{};
    };
    size_t start = 0;
    while (start <= po.size()) {
        size_t end = po.find('\n', start);
        if (end == std::string::npos) end = po.size();
        std::string line = po.substr(start, end - start);
        start = end + 1;
        if (line.rfind("#: ", 0) == 0) {
            if (!entry.English.empty() || field != nullptr) finishEntry();
            size_t from = 3;
            while (from < line.size()) {
                size_t space = line.find(' ', from);
                if (space == std::string::npos) space = line.size();
                std::string reference = line.substr(from, space - from);
                entry.Sources.push_back(reference.substr(0, reference.rfind(':')));
                from = space + 1;
            }
        } else if (line.rfind("msgid ", 0) == 0) {
            finishField();
            field = &entry.English;
            quoted = line.substr(6);
        } else if (line.rfind("msgstr ", 0) == 0) {
            finishField();
            field = &entry.Japanese;
            quoted = line.substr(7);
        } else if (line.rfind("\"", 0) == 0 && field != nullptr) {
            quoted += line;
        } else if (line.empty()) {
            finishEntry();
        }
    }
    finishEntry();
    return entries;
}

// Whether one of the programs the help is for - the window and scdconv - can say it.
bool SaidByTheWindowOrScdconv(const CatalogEntry& entry) {
    for (const std::string& source : entry.Sources) {
        for (const char* prefix : {"cli/scdconv.cpp", "cli/ToolSupport.cpp", "conversion/",
                                   "presenter/", "qt/", "win32/"}) {
            if (source.rfind(prefix, 0) == 0) return true;
        }
    }
    return false;
}

// The command lines' own help (usage, --help), which needs no entry of the help file.
bool IsCommandLineHelp(const CatalogEntry& entry) {
    return entry.English.rfind("usage:", 0) == 0 ||
           entry.English.find("--help") != std::string::npos;
}

// Words put into other messages, never said on their own.
bool IsPieceOfOtherMessages(const CatalogEntry& entry) {
    static const std::set<std::string> pieces = {", ", "%1 (%2)", "standard output",
                                                 "standard error"};
    return pieces.count(entry.English) > 0;
}

// The help file's entries (<dt>) and its whole text, tags taken out and characters decoded.
struct HelpText {
    std::vector<std::string> Entries;
    std::string Text;
};

std::string Decoded(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    for (auto [entity, character] : {std::pair<const char*, const char*>{"&lt;", "<"},
                                     {"&gt;", ">"},
                                     {"&quot;", "\""},
                                     {"&amp;", "&"}}) {
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), character);
    }
    return text;
}

HelpText ReadHelp() {
    std::string html = ReadSource("help/fromv075tov08.HLP");
    HelpText help;
    std::regex entry("<dt>([\\s\\S]*?)</dt>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), entry);
         it != std::sregex_iterator(); ++it)
        help.Entries.push_back(Decoded((*it)[1].str()));
    help.Text = Decoded(html);
    return help;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A help entry as a pattern: "…" stands for any text, everything else for itself.
std::regex EntryPattern(const std::string& entry) {
    static const std::string ellipsis = "…";
    std::string pattern;
    for (size_t i = 0; i < entry.size();) {
        if (entry.compare(i, ellipsis.size(), ellipsis) == 0) {
            pattern += ".+";
            i += ellipsis.size();
            continue;
        }
        char c = entry[i++];
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return std::regex(pattern);
}

// The message with a sample value for each of its %1..%9 ("%%" is a per cent sign).
std::string WithSampleValues(const std::string& message) {
    std::string said;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '%' && i + 1 < message.size()) {
            char next = message[i + 1];
            if (next == '%') {
                said += '%';
                ++i;
                continue;
            }
            if (next >= '1' && next <= '9') {
                said += "X";
                ++i;
                continue;
            }
        }
        said += message[i];
    }
    return said;
}

bool HasEntry(const HelpText& help, const std::string& said) {
    for (const std::string& entry : help.Entries) {
        if (std::regex_match(said, EntryPattern(entry))) return true;
    }
    return false;
}

TEST(HelpMessagesTest, EveryCatalogMessageHasItsHelpEntry) {
    HelpText help = ReadHelp();
    ASSERT_FALSE(help.Entries.empty());
    std::vector<CatalogEntry> catalog = ReadCatalog(ReadSource("po/ja.po"));
    int checked = 0;
    for (const CatalogEntry& entry : catalog) {
        if (!SaidByTheWindowOrScdconv(entry) || IsCommandLineHelp(entry) ||
            IsPieceOfOtherMessages(entry))
            continue;
        ++checked;
        std::string said = WithSampleValues(FirstLine(entry.Japanese));
        bool quoted = entry.Japanese.find('%') == std::string::npos &&
                      help.Text.find(entry.Japanese) != std::string::npos;
        EXPECT_TRUE(HasEntry(help, said) || quoted)
            << "no help entry for \"" << FirstLine(entry.Japanese) << "\" (" << entry.English
            << ")";
    }
    EXPECT_GT(checked, 50);  // the catalog was read, with scdconv's messages and the run's
}

TEST(HelpMessagesTest, EveryWindowMessageHasItsHelpEntry) {
    HelpText help = ReadHelp();
    RunOutcome outcome;
    outcome.Result = RunResult::Converted;
    outcome.Count = 1200;
    outcome.DayFiles = 300;
    outcome.Created = 10;
    outcome.Replaced = 2;
    outcome.Merged = 3;
    outcome.Recovered = 1;
    outcome.OtherYearLines = 5;
    outcome.NoTabLines = 1;
    outcome.Folder = "/home/user/1996";
    outcome.Untaken.AddOtherYearRecords("1/2/1995\tx", 1995);
    std::vector<std::string> said = {
        Cp932ToUtf8(CloseMidRunQuestion().Text),
        YearProblem("1996.", 1996),
        OutputFolderMissing("/media/stick/schedule"),
    };
    std::string figures = Cp932ToUtf8(RunFigures(outcome));
    for (size_t start = 0; start < figures.size();) {
        size_t end = std::min(figures.find('\n', start), figures.size());
        said.push_back(figures.substr(start, end - start));
        start = end + 1;
    }
    outcome.Result = RunResult::NoData;  // the other years after 「…年のデータはありません！」
    std::string noData = Cp932ToUtf8(RunFigures(outcome));
    said.push_back(noData.substr(noData.rfind('\n') + 1));
    for (const std::string& message : said) {
        EXPECT_TRUE(HasEntry(help, message)) << "no help entry for \"" << message << "\"";
    }
}

}  // namespace
