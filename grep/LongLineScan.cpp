// A long line searched as it arrives; see LongLineScan.h.
#include "grep/LongLineScan.h"

#include <algorithm>

#include "grep/ByteScan.h"

TLongScanEnd ScanLongLine(TByteDfa& dfa, int32_t& state, const char* p, const char* end) {
    const uint8_t* classes = dfa.Classes();
    const int32_t* table = dfa.Table();
    int32_t idle = dfa.Idle();
    ByteScan::TCharStartWalker escapes(dfa.IdleEscapes(), end);
    while (p < end) {
        if (state == idle) {
            // No attempt in progress and p starts a character: only a character that can start
            // one changes that (as the fast search's scan skips).
            const char* q = escapes.Next(p);
            if (q == end) {
                // A lead byte at the very end waits for its second byte in the next piece.
                if (ByteScan::IsCharStart(p, end)) return TLongScanEnd{TLongScanEnd::Open, end, {}};
                q = end - 1;
            } else if (!ByteScan::IsCharStart(p, q)) {
                if (ByteScan::IsLineEnd(static_cast<unsigned char>(*q)))
                    return TLongScanEnd{TLongScanEnd::Odd, q, {}};  // no attempt in progress
                p = q + 1;  // the second byte of a character that starts nothing
                continue;
            }
            p = q;
        }
        const auto byte = static_cast<unsigned char>(*p);
        int32_t next = table[state + classes[byte]];
        if (next < 0) {
            // Only a line end can be Odd: its attempts are taken before a Fill may move the rows.
            std::vector<int> attempts;
            if (ByteScan::IsLineEnd(byte)) attempts = dfa.AttemptsAt(state);
            if (next == TByteDfa::Unknown) {
                next = dfa.Fill(state, byte);
                table = dfa.Table();
                idle = dfa.Idle();
            }
            if (next == TByteDfa::Match) return TLongScanEnd{TLongScanEnd::Match, p, {}};
            if (next == TByteDfa::Odd)
                return TLongScanEnd{TLongScanEnd::Odd, p, std::move(attempts)};
        }
        state = next;
        ++p;
    }
    return TLongScanEnd{TLongScanEnd::Open, end, {}};
}

namespace {

// The look-ahead cursor's reading over bytes in memory: the next code, or false when the bytes
// ran out in the middle of a character (or before one).
bool NextAheadCode(const char*& p, const char* end, uint16_t& code) {
    if (p == end) return false;
    auto byte = [](char c) { return c == '\0' ? uint16_t{' '} : static_cast<unsigned char>(c); };
    const auto b = static_cast<unsigned char>(*p);
    if (b == '\r') {
        // Whether an LF belongs to this CR is known only from the byte after it.
        if (p + 1 == end) return false;
        p += p[1] == '\n' ? 2 : 1;
        code = '\n';
        return true;
    }
    if (ByteScan::IsLead(b)) {
        if (p + 1 == end) return false;
        code = static_cast<uint16_t>(b << 8 | byte(p[1]));
        p += 2;
        return true;
    }
    code = byte(*p++);
    return true;
}

}  // namespace

TAcross AttemptsMatchAcross(const TPatternFacts& facts, const std::vector<int>& attempts,
                            unsigned char lead, const char* lineEnd, const char* end,
                            bool atFileEnd) {
    std::vector<int> set = attempts, next;
    // All attempts take one code; true when one of them matches with it.
    auto step = [&](uint16_t code) {
        next.clear();
        for (int state : set) {
            const int target = facts.Step(state, code);
            if (target == TPatternFacts::None) continue;
            if (facts.Accepting(target)) return true;
            next.push_back(target);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        set.swap(next);
        return false;
    };
    if (step(static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(*lineEnd))))
        return TAcross::Match;
    const char* p = lineEnd + 1;
    uint16_t code = 0;
    while (!set.empty()) {
        if (!NextAheadCode(p, end, code)) {
            // The data of a file ends with a line end, after which every read gives 0 and
            // every attempt ends; the last bytes of a block may be followed by more.
            return atFileEnd && p == end ? TAcross::NoMatch : TAcross::RanOut;
        }
        if (step(code)) return TAcross::Match;
    }
    return TAcross::NoMatch;
}
