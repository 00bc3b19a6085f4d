// The exact replay of the grep over lines in memory; see LineReplay.h. Each step below is the
// line reader's (TxtFile.cpp) without blocks, over the bytes where they lie: index 0 is the LF
// the main cursor stands on at an LF entry (then the bytes follow from index 1), and the two
// changes the reader makes to its buffer are made as the bytes are read - a NUL reads as a
// blank, and the lone CR that the main cursor turns into an LF (only the one it stands on can
// be read again) is remembered.
#include "grep/LineReplay.h"

#include <cstdint>

#include "grep/ByteScan.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

class TReplay {
  public:
    // The replay stops: the main cursor stands on a line end it reads as a character of its own
    // (At), or the bytes ran out for it (RanOut, with the entry character to take up again).
    struct TStop {
        size_t At;
        bool RanOut;
        bool LeadEntry;
    };

    TReplay(const char* begin, const char* end, bool leadEntry, bool atFileEnd)
        : Offset(leadEntry ? 0 : 1),
          AtFileEnd(atFileEnd),
          Bytes(begin),
          Last(static_cast<size_t>(end - begin) + Offset - 1) {}

    size_t Offset;  // buffer index of the first byte given

    // The main cursor's next character. Stops on a line end read as a character of its own
    // (but the first), and when the character's bytes run out.
    uint16_t ReadChar() {
        const size_t start = Cursor;
        if (Started && At(Cursor) == LF) throw TStop{Cursor, false, false};
        Started = true;
        unsigned char b = ReadByte(start, false);
        uint16_t code = b;
        if (ByteScan::IsLead(b)) {
            unsigned char second = ReadByte(start, true);
            code = static_cast<uint16_t>(b << 8 | second);
            if (second == LF) NewLine(start, true);
        } else if (b == LF) {
            NewLine(start, false);
        }
        Ahead = Cursor;
        return code;
    }

    // The look-ahead cursor's next character; 0 past the end of the file.
    uint16_t ReadAheadChar() {
        unsigned char taken = Take(Ahead);
        if (taken == 0) return 0;
        if (taken == CR) {
            if (At(Ahead) == LF) ++Ahead;
            return LF;
        }
        if (ByteScan::IsLead(taken)) {
            unsigned char trail = Take(Ahead);
            return static_cast<uint16_t>(taken << 8 | trail);
        }
        return taken;
    }

    // Completes the main cursor's line: its text and number; the cursor stays on its line end.
    int64_t ReadLine(std::string& text) {
        while (At(Cursor) != LF) ReadByte(Cursor, false);
        text.clear();
        for (size_t i = LineStart; i < Cursor; ++i) text += static_cast<char>(At(i));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        return Line;
    }

    // The lead byte that took the line end before the main cursor's line, or 0.
    uint8_t EntryLead() const { return EntryIsLead ? At(Entry) : 0; }

  private:
    // The byte at an index as the reader's buffer holds it then; 0 past the last.
    unsigned char At(size_t i) const {
        if (i > Last) return 0;
        if (i < Offset || i == LoneCr) return LF;
        auto b = static_cast<unsigned char>(Bytes[i - Offset]);
        return b == 0 ? ' ' : b;
    }

    // A byte for the look-ahead cursor: past the last byte there is nothing (0) at the end of
    // the file, and otherwise bytes not read yet, which the attempt needs.
    unsigned char Take(size_t& cursor) {
        if (cursor > Last) {
            if (AtFileEnd) return 0;
            throw TStop{Entry, true, EntryIsLead};
        }
        return At(cursor++);
    }

    // One byte with the main cursor, folding a CR after it: CR LF reads as its LF, a lone CR
    // becomes an LF in place. Taking the last byte as the second byte of a character means the
    // next line's bytes are needed: the replay stops before the character that started at
    // `start`, which enters that line.
    unsigned char ReadByte(size_t start, bool second) {
        if (Cursor == Last && second) throw TStop{start, true, true};
        unsigned char taken = At(Cursor++);
        if (taken == LF) {
            LineStart = Cursor;
            ++Line;
        }
        if (At(Cursor) == CR) {
            size_t cr = Cursor++;
            if (At(Cursor) != LF) {
                LoneCr = cr;
                Cursor = cr;
            }
        }
        return taken;
    }

    void NewLine(size_t entry, bool lead) {
        Entry = entry;
        EntryIsLead = lead;
    }

    bool AtFileEnd;
    const char* Bytes;
    size_t Last;               // the index of the last byte, a line end
    size_t LoneCr = SIZE_MAX;  // the lone CR the main cursor stands on, read as an LF
    size_t Cursor = 0, Ahead = 0, LineStart = 0;
    int64_t Line = -1;  // the entry's line end makes it 0
    bool Started = false;
    size_t Entry = 0;  // the character by which the main cursor entered its line
    bool EntryIsLead = false;
};

}  // namespace

TReplayEnd ReplayLines(
    const TPatternFacts& facts, const char* begin, const char* end, bool leadEntry, bool atFileEnd,
    const std::function<void(int64_t line, const std::string& text, uint8_t entryLead)>& report) {
    if (begin == end) return TReplayEnd{end, leadEntry, true};
    TReplay replay(begin, end, leadEntry, atFileEnd);
    std::string text;
    auto toPointer = [&](size_t index) { return begin + index - replay.Offset; };
    try {
        while (true) {
            uint16_t c = replay.ReadChar();
            int state = facts.Step(facts.Initial(), c);
            while (state != TPatternFacts::None) {
                if (facts.Accepting(state)) {
                    int64_t line = replay.ReadLine(text);
                    report(line, text, replay.EntryLead());
                    break;
                }
                c = replay.ReadAheadChar();
                if (c == 0) break;
                state = facts.Step(state, c);
            }
        }
    } catch (const TReplay::TStop& stop) {
        if (!stop.RanOut) return TReplayEnd{toPointer(stop.At + 1), false, false};
        if (atFileEnd) return TReplayEnd{end, false, true};
        // Take the line up again from the character that entered it: after an LF just past it.
        if (stop.LeadEntry) return TReplayEnd{toPointer(stop.At), true, true};
        return TReplayEnd{toPointer(stop.At + 1), false, true};
    }
}
