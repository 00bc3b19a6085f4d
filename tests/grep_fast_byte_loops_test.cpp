// The byte loops of the fast search (ByteScan.h) against plain loops over the same bytes. Part of
// the grep_fast_test program.
#include "tests/FastSearchTestSupport.h"

namespace {

// ---- byte loops ----

TEST(ByteScan, LoopsAgreeWithPlainOnes) {
    // The fixed seed makes every run see the same 300 random texts.
    std::mt19937 random(7);
    // CR, LF and NUL are mixed with bytes at or above 0x80, so CR LF pairs, lone CRs and high
    // bytes next to line ends all arise.
    const char alphabet[] = {'a', '\n', '\r', '\x82', '\xA0', '\x00', 'x', '\x81', '\xE0', '1'};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Every tenth round adds 5000 bytes. Round 20, for example, gets 5000 to 5299 bytes, so
        // long inputs are covered as well as short ones.
        size_t size = random() % 300 + (round % 10 == 0 ? 5000 : 0);
        for (size_t i = 0; i < size; ++i) text += alphabet[random() % sizeof alphabet];
        const char* begin = text.data();
        const char* end = begin + text.size();

        // The plain count takes CR LF as one line end. "a\r\nb\r" counts 2: the LF and the final
        // CR, but not the CR before the LF.
        uint64_t lineEnds = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++lineEnds;
        }
        EXPECT_EQ(ByteScan::CountLineEnds(begin, end), lineEnds);

        // With no CR or LF, FindLineEnd must return end, which is why npos maps to text.size().
        size_t first = text.find_first_of("\r\n");
        EXPECT_EQ(ByteScan::FindLineEnd(begin, end) - begin,
                  static_cast<ptrdiff_t>(first == std::string::npos ? text.size() : first));
        size_t last = text.find_last_of("\r\n");
        // FindLastLineEnd must return nullptr when the text holds no CR or LF.
        const char* lastFound = ByteScan::FindLastLineEnd(begin, end);
        EXPECT_EQ(lastFound == nullptr ? std::string::npos : static_cast<size_t>(lastFound - begin),
                  last);

        // Nothing above 0x7F but perhaps one byte, anywhere.
        std::string ascii = text;
        // All high bytes become 'a'. Then in three rounds of four a single 0xE0 is planted, so
        // FindNonAscii either stops there or reaches the end.
        for (char& c : ascii) c = static_cast<unsigned char>(c) >= 0x80 ? 'a' : c;
        if (!ascii.empty() && random() % 4 != 0) ascii[random() % ascii.size()] = '\xE0';
        const size_t high = ascii.find('\xE0');
        const size_t stop = high == std::string::npos ? ascii.size() : high;
        EXPECT_EQ(ByteScan::FindNonAscii(ascii.data(), ascii.data() + ascii.size()) - ascii.data(),
                  static_cast<ptrdiff_t>(stop));
        uint64_t asciiLineEnds = 0;
        // This overload also counts the line ends before the stop. The count must match
        // CountLineEnds over the same prefix.
        EXPECT_EQ(ByteScan::FindNonAscii(ascii.data(), ascii.data() + ascii.size(), asciiLineEnds),
                  ascii.data() + stop);
        EXPECT_EQ(asciiLineEnds, ByteScan::CountLineEnds(ascii.data(), ascii.data() + stop));

        // The three picks may repeat, so the set can end up holding fewer than three bytes.
        ByteScan::TByteSet set;
        std::string members;
        for (int k = 0; k < 3; ++k) {
            char c = alphabet[random() % sizeof alphabet];
            set.Add(static_cast<unsigned char>(c));
            members += c;
        }
        // The length is passed explicitly because members may contain NUL.
        size_t hit = text.find_first_of(members.data(), 0, members.size());
        EXPECT_EQ(set.Find(begin, end) - begin,
                  static_cast<ptrdiff_t>(hit == std::string::npos ? text.size() : hit));

        // Stops: "x" anywhere, "a" before "x", 0x82 before 0xA0 or an LF.
        ByteScan::TCharStarts charStarts;
        charStarts.Always.Add('x');
        charStarts.Singles.Add('a');
        charStarts.SingleNexts.Add('x');
        charStarts.Leads.Add(0x82);
        charStarts.Trails.Add(0xA0);
        charStarts.Trails.Add('\n');
        ByteScan::TCharStartWalker walker(charStarts, end);
        const char* from = begin;
        // The loop runs up to text.size() inclusive, so the last Next call must return end.
        for (size_t i = 0; i <= text.size(); ++i) {
            // At the final byte there is no next byte, so an 'a' or 0x82 there counts as a stop.
            bool last = i + 1 >= text.size();
            char next = last ? 0 : text[i + 1];
            bool stop = i < text.size() &&
                        (text[i] == 'x' || (text[i] == 'a' && (last || next == 'x')) ||
                         (text[i] == '\x82' && (last || next == '\xA0' || next == '\n')));
            if (!stop && i < text.size()) continue;
            // from moves one past each stop, and the walker must find the following stop starting
            // there.
            ASSERT_EQ(walker.Next(from) - begin, static_cast<ptrdiff_t>(i)) << Show(text);
            from = begin + i + 1;
        }

        // The start may equal text.size(), which gives an empty needle; the check below skips it.
        std::string needle = text.substr(random() % (text.size() + 1), 1 + random() % 3);
        if (!needle.empty()) {
            size_t at = text.find(needle);
            EXPECT_EQ(ByteScan::TLiteralFinder(needle).Find(begin, end) - begin,
                      static_cast<ptrdiff_t>(at == std::string::npos ? text.size() : at));
        }

        // Character starts, by walking from the start.
        std::vector<bool> starts(text.size() + 1, false);
        // A lead byte at i marks i as a start and skips i+1, so a byte after a lead is never a
        // start.
        for (size_t i = 0; i < text.size();) {
            starts[i] = true;
            i += ByteScan::IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        }
        // IsCharStart sees only begin and the position, yet must agree with this walk from begin.
        for (size_t i = 0; i < text.size(); ++i)
            ASSERT_EQ(ByteScan::IsCharStart(begin, begin + i), starts[i]) << Show(text) << " " << i;
    }
}

TEST(ByteScan, EveryByteValueInASet) {
    for (int b = 0; b < 256; ++b) {
        ByteScan::TByteSet set;
        set.Add(static_cast<unsigned char>(b));
        // The filler is 'q', or 'r' when b is 'q', so the only member of the set is at 70.
        std::string text(100, static_cast<char>(b == 'q' ? 'r' : 'q'));
        text[70] = static_cast<char>(b);
        EXPECT_EQ(set.Find(text.data(), text.data() + text.size()) - text.data(), 70) << b;
    }
}

}  // namespace
