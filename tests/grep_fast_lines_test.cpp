// The lines the fast search hands over besides the matching ones (for inversion and context),
// and the line searcher against a model of selection, inversion, context and -m, on random
// patterns and files. Part of the grep_fast_test program.
#include "tests/FastSearchTestSupport.h"

namespace {

// Every line once, in order: the reports of the search, and with OnOtherLine the other lines
// between them, from the same reader. The fast search hands them over from its window, the
// reference routines from the line reader; both must agree with the lines of the file as the
// reader splits them.
struct SeenLine {
    int64_t LineNo;
    std::string Text;
    bool Reported;
    bool operator==(const SeenLine&) const = default;
};

// Every line the search hands to either handler, in the order they come.
template <typename F>
std::vector<SeenLine> SeenLines(TGrep& grep, F search) {
    std::vector<SeenLine> lines;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& l) {
        lines.push_back({l.LineNo, l.Line, true});
    };
    grep.OnOtherLine = [&](TGrep&, const RE_LineInfo_t& l) {
        lines.push_back({l.LineNo, l.Line, false});
    };
    search();
    grep.OnOtherLine = nullptr;
    return lines;
}

void PrintTo(const SeenLine& line, std::ostream* out) {
    *out << line.LineNo << (line.Reported ? ":" : "-") << Show(line.Text);
}

std::vector<std::string> ReaderLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c == '\0' ? ' ' : c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST_F(FastSearchTest, OtherLinesAreHandedOverInOrder) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 2);
    auto seen = [&](auto search) { return SeenLines(grep, search); };
    for (int done = 0; done < 600;) {
        std::string bytes = random.File();
        WriteBytes("r.txt", bytes);
        std::vector<std::string> expectedTexts = ReaderLines(bytes);
        for (int k = 0; k < 10; ++k) {
            try {
                grep.SetRegExp(random.Pattern());
            } catch (const ERegExpParser&) {
                continue;
            }
            ++done;
            Reports reported = Reference("r.txt");
            std::vector<SeenLine> reference = seen([&] {
                if (grep.UsesLiteralSearch()) {
                    grep.GrepLiteral("r.txt");
                } else {
                    grep.GrepAutomaton("r.txt");
                }
            });
            grep.SearchBlockSize = random.BlockSize();
            std::vector<SeenLine> fast = seen([&] { grep.Grep("r.txt"); });
            ASSERT_EQ(fast, reference)
                << "file " << Show(bytes) << ", block " << grep.SearchBlockSize;
            ASSERT_EQ(fast.size(), expectedTexts.size()) << Show(bytes);
            Reports fastReported;
            for (size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(fast[i].LineNo, static_cast<int64_t>(i + 1));
                ASSERT_EQ(fast[i].Text, expectedTexts[i]);
                if (fast[i].Reported) fastReported.emplace_back(fast[i].LineNo, fast[i].Text);
            }
            ASSERT_EQ(fastReported, reported);
        }
    }
}

// For context the fast search hands over only the lines around the reported ones: every line
// within Before before or After after a reported one must come, with its number and text, and
// whatever comes is a line of the file in order (a few more lines than asked for may come).
TEST_F(FastSearchTest, WantedOtherLinesAreHandedOver) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 4);
    auto seen = [&](TOtherLines wanted) {
        grep.OtherLinesWanted = wanted;
        std::vector<SeenLine> lines = SeenLines(grep, [&] { grep.Grep("r.txt"); });
        grep.OtherLinesWanted = TOtherLines();
        return lines;
    };
    for (int done = 0; done < 600;) {
        std::string bytes = random.Pick(2) == 0 ? random.File() : random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        grep.SearchBlockSize = random.BlockSize();
        const std::vector<SeenLine> every = seen(TOtherLines());
        const TOtherLines wanted{random.Pick(4), random.Pick(4)};
        const std::vector<SeenLine> some = seen(wanted);
        const size_t n = every.size();
        std::vector<bool> needed(n);
        for (size_t i = 0; i < n; ++i) {
            if (!every[i].Reported) continue;
            for (size_t k = 0; k <= wanted.Before && k <= i; ++k) needed[i - k] = true;
            for (size_t k = 1; k <= wanted.After && i + k < n; ++k) needed[i + k] = true;
        }
        size_t next = 0;  // every[next] is the first line not yet matched by one of some
        for (const SeenLine& line : some) {
            while (next < n && !(every[next] == line)) {
                ASSERT_FALSE(needed[next]) << "line " << every[next].LineNo << " missing, -B"
                                           << wanted.Before << " -A" << wanted.After << ", block "
                                           << grep.SearchBlockSize << ", file " << Show(bytes);
                ++next;
            }
            ASSERT_LT(next, n) << "line " << line.LineNo << " out of order or wrong, block "
                               << grep.SearchBlockSize << ", file " << Show(bytes);
            ++next;
        }
        for (; next < n; ++next)
            ASSERT_FALSE(needed[next]) << "line " << every[next].LineNo << " missing at the end, -B"
                                       << wanted.Before << " -A" << wanted.After << ", block "
                                       << grep.SearchBlockSize << ", file " << Show(bytes);
    }
}

// The line searcher's inversion, context and most lines to select over random files, against
// a model built from every line and whether it matches: the lines shown are the selected ones
// (the first MaxCount of those that match, or with Invert of those that do not) and those
// within Before / After of one, each once, in order, a break before each group that does not
// follow the last line shown.
struct SinkEvent {
    char Kind;  // ':' selected, '-' context, 'b' break
    int64_t LineNo;
    std::string Text;
    bool operator==(const SinkEvent&) const = default;
};

void PrintTo(const SinkEvent& e, std::ostream* out) {
    *out << e.Kind << e.LineNo << " " << Show(e.Text);
}

class RecordingSink : public TLineSink {
  public:
    bool Begin() override { return true; }
    bool BinaryData() override { return true; }
    bool Matched(const RE_LineInfo_t& l) override { return Add(':', l.LineNo, l.Line); }
    bool Context(const RE_LineInfo_t& l, TContext) override { return Add('-', l.LineNo, l.Line); }
    bool ContextBreak() override { return Add('b', 0, ""); }
    void Finish(uint64_t selected) override { Selected = selected; }
    std::vector<SinkEvent> Events;
    uint64_t Selected = 0;

  private:
    bool Add(char kind, int64_t lineNo, const std::string& text) {
        Events.push_back({kind, lineNo, text});
        return true;
    }
};

std::vector<SinkEvent> ModelEvents(const std::vector<bool>& matches,
                                   const std::vector<std::string>& texts,
                                   const TLineSearchOptions& o) {
    const size_t n = matches.size();
    std::vector<bool> selected(n), shown(n);
    uint64_t count = 0;
    for (size_t i = 0; i < n && count < o.MaxCount; ++i)
        if (matches[i] != o.Invert) selected[i] = shown[i] = (++count, true);
    for (size_t i = 0; i < n; ++i) {
        if (!selected[i]) continue;
        for (size_t k = 1; k <= o.Before && k <= i; ++k) shown[i - k] = true;
        for (size_t k = 1; k <= o.After && i + k < n; ++k) shown[i + k] = true;
    }
    const bool context = o.Before > 0 || o.After > 0;
    std::vector<SinkEvent> events;
    for (size_t i = 0; i < n; ++i) {
        if (!shown[i]) continue;
        if (context && (i == 0 || !shown[i - 1] || events.empty())) events.push_back({'b', 0, ""});
        events.push_back({selected[i] ? ':' : '-', static_cast<int64_t>(i + 1), texts[i]});
    }
    return events;
}

TEST_F(FastSearchTest, LineSearcherAgreesWithTheModel) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 3);
    // As -w does: some reported lines are taken back (here those of an odd length).
    auto confirm = [](const RE_LineInfo_t& line) { return line.Line.size() % 2 == 0; };
    for (int done = 0; done < 400;) {
        std::string bytes = random.Pick(3) == 0 ? random.LongLinesFile() : random.File();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        const bool confirming = random.Pick(4) == 0;
        std::vector<bool> matches;
        std::vector<std::string> texts;
        grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& l) {
            matches.push_back(!confirming || confirm(l));
            texts.push_back(l.Line);
        };
        grep.OnOtherLine = [&](TGrep&, const RE_LineInfo_t& l) {
            matches.push_back(false);
            texts.push_back(l.Line);
        };
        grep.Grep("r.txt");
        grep.OnOtherLine = nullptr;

        TLineSearchOptions options;
        options.Invert = random.Pick(2) == 0;
        options.Before = random.Pick(4);
        options.After = random.Pick(4);
        if (random.Pick(2) == 0) options.MaxCount = random.Pick(4);
        if (confirming) options.Confirm = confirm;
        grep.SearchBlockSize = random.BlockSize();
        TLineSearcher searcher(grep, options);
        RecordingSink sink;
        TSearchInput input("r.txt");
        searcher.Search(input, sink);
        const std::vector<SinkEvent> expected = ModelEvents(matches, texts, options);
        ASSERT_EQ(sink.Events, expected)
            << "file " << Show(bytes) << ", invert " << options.Invert << ", -B" << options.Before
            << " -A" << options.After << " -m" << options.MaxCount << ", confirming " << confirming
            << ", block " << grep.SearchBlockSize;
        uint64_t selected = 0;
        for (const SinkEvent& e : expected) selected += e.Kind == ':';
        ASSERT_EQ(sink.Selected, selected);
    }
}

// A caller that looks at no line's text has lines longer than a limit searched as they arrive,
// never held whole: the same lines are reported and handed over, with the same numbers, each
// with its first bytes (a line that ends in a lead byte the replay took over: those and the
// lead). The limit is made tiny so that most lines are long, with lines that end in lead bytes,
// attempts that reach across them, CR LF cut by blocks and NULs.
TEST_F(FastSearchTest, LongLinesAreSearchedAsTheyArrive) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 6);
    auto cut = [](const std::string& whole, const std::string& first) {
        if (whole.starts_with(first)) return true;
        return !first.empty() && !whole.empty() && first.back() == whole.back() &&
               whole.starts_with(first.substr(0, first.size() - 1));
    };
    for (int done = 0; done < 1000;) {
        std::string bytes = random.Pick(3) == 0 ? random.File() : random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetUseFuzzyCharDic(random.Fuzzy());
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        const bool others = random.Pick(2) == 0;
        auto search = [&](bool reference) {
            auto run = [&] {
                if (!reference) {
                    grep.Grep("r.txt");
                } else if (grep.UsesLiteralSearch()) {
                    grep.GrepLiteral("r.txt");
                } else {
                    grep.GrepAutomaton("r.txt");
                }
            };
            if (others) return SeenLines(grep, run);
            std::vector<SeenLine> lines;
            for (const auto& [lineNo, text] : CollectReports(grep, run))
                lines.push_back({lineNo, text, true});
            return lines;
        };
        const std::vector<SeenLine> expected = search(true);
        grep.SearchBlockSize = random.BlockSize();
        const size_t limits[] = {1, 2, 3, 8, 40};
        grep.LinesCutAfter = limits[random.Pick(std::size(limits))];
        const std::vector<SeenLine> streamed = search(false);
        grep.LinesCutAfter = SIZE_MAX;
        const std::string what = "pattern " + Show(grep.RegExp()) +
                                 (grep.UseFuzzyCharDic() ? " fuzzy" : "") + ", block " +
                                 std::to_string(grep.SearchBlockSize) + ", file " + Show(bytes);
        ASSERT_EQ(streamed.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(streamed[i].LineNo, expected[i].LineNo) << what;
            ASSERT_EQ(streamed[i].Reported, expected[i].Reported) << what;
            ASSERT_TRUE(cut(expected[i].Text, streamed[i].Text))
                << what << "\nline " << expected[i].LineNo << ": " << Show(streamed[i].Text);
        }
        if (const auto& automaton = grep.CurrentCache().Bytes) {
            ASSERT_NO_THROW(automaton->Validate()) << what;
        }
    }
}

// The line searcher lets the grep stream long lines only for a sink that shows none: a count
// agrees with the lines the model selects, with inversion and the most lines to select.
TEST_F(FastSearchTest, ACountNeedsNoWholeLines) {
    class CountingSink : public RecordingSink {
      public:
        bool ShowsLines() const override { return false; }
    };
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 7);
    for (int done = 0; done < 300;) {
        std::string bytes = random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        uint64_t matching = 0;
        grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) { ++matching; };
        grep.Grep("r.txt");
        const uint64_t lines = ReaderLines(bytes).size();
        TLineSearchOptions options;
        options.Invert = random.Pick(2) == 0;
        if (random.Pick(3) == 0) options.MaxCount = random.Pick(4);
        options.LongLine = 1 + random.Pick(20);
        grep.SearchBlockSize = random.BlockSize();
        TLineSearcher searcher(grep, options);
        CountingSink sink;
        TSearchInput input("r.txt");
        searcher.Search(input, sink);
        const uint64_t selected = options.Invert ? lines - matching : matching;
        ASSERT_EQ(sink.Selected, std::min(selected, options.MaxCount))
            << "file " << Show(bytes) << ", invert " << options.Invert << ", block "
            << grep.SearchBlockSize;
        ASSERT_EQ(grep.LinesCutAfter, SIZE_MAX);  // for this search only
    }
}

// Context groups that reach across many window ends and overlap: lines of every length up to
// far more than a block, matches close together and far apart, CR LF and lone CR line ends.
TEST_F(FastSearchTest, ContextAcrossWindowEnds) {
    std::string bytes;
    std::vector<bool> matches;
    std::vector<std::string> texts;
    for (int i = 1; i <= 240; ++i) {
        const bool hit = i % 23 == 0 || i % 23 == 2 || i == 1 || i == 240;
        std::string text = std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 700), 'x');
        if (hit) text += " hit";
        bytes += text + (i % 5 == 0 ? "\r\n" : i % 7 == 0 ? "\r" : "\n");
        matches.push_back(hit);
        texts.push_back(text);
    }
    WriteBytes("c.txt", bytes);
    grep.SetRegExp("h[i]t");
    for (size_t block : {1, 7, 64, 1000, 102400}) {
        for (auto [before, after] : {std::pair{0, 1}, {1, 0}, {2, 2}, {10, 3}, {0, 30}}) {
            TLineSearchOptions options;
            options.Before = static_cast<size_t>(before);
            options.After = static_cast<size_t>(after);
            grep.SearchBlockSize = block;
            TLineSearcher searcher(grep, options);
            RecordingSink sink;
            TSearchInput input("c.txt");
            searcher.Search(input, sink);
            ASSERT_EQ(sink.Events, ModelEvents(matches, texts, options))
                << "block " << block << ", -B" << before << " -A" << after;
        }
    }
}

}  // namespace
