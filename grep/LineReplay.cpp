// The exact replay of the grep over lines in memory; see LineReplay.h. Each step below is the
// line reader's (TxtFile.cpp) without blocks: the lines sit in one buffer behind the LF that
// the main cursor stands on, followed by two NULs that mark the end.
#include "grep/LineReplay.h"

#include "grep/ByteScan.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

class TReplay {
  public:
    TReplay(const char* begin, const char* end) {
        Buffer.reserve(static_cast<size_t>(end - begin) + 3);
        Buffer += static_cast<char>(LF);  // the line end the main cursor stands on
        for (const char* p = begin; p < end; ++p) Buffer += *p == '\0' ? ' ' : *p;
        Last = Buffer.size() - 1;
        Buffer.append(2, '\0');
    }

    // The main cursor's next character. Taking the last byte (the line end that closes the
    // lines, or the file's final LF) ends the replay: the next line is the caller's again, and
    // at the end of the file the reader raises the end of the data there.
    uint16_t ReadChar() {
        unsigned char b = ReadByte();
        uint16_t code = b;
        if (ByteScan::IsLead(b)) code = static_cast<uint16_t>(b << 8 | ReadByte());
        Ahead = Cursor;
        return code;
    }

    // The look-ahead cursor's next character; 0 past the end.
    uint16_t ReadAheadChar() {
        unsigned char taken = At(Ahead);
        if (taken == 0) return 0;
        ++Ahead;
        if (taken == CR) {
            if (At(Ahead) == LF) ++Ahead;
            return LF;
        }
        if (ByteScan::IsLead(taken)) {
            unsigned char trail = At(Ahead);
            if (trail != 0) ++Ahead;
            return static_cast<uint16_t>(taken << 8 | trail);
        }
        return taken;
    }

    // Completes the main cursor's line: its text and number; the cursor stays on its line end.
    int32_t ReadLine(std::string& text) {
        while (At(Cursor) != LF) ReadByte();
        text.assign(Buffer, LineStart, Cursor - LineStart);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        return Line;
    }

    struct TEnd {};

  private:
    unsigned char At(size_t i) const { return static_cast<unsigned char>(Buffer[i]); }

    unsigned char ReadByte() {
        if (Cursor == Last) throw TEnd();
        unsigned char taken = At(Cursor++);
        if (taken == LF) {
            LineStart = Cursor;
            ++Line;
        }
        if (At(Cursor) == CR) {
            // CR LF reads as its LF; a lone CR becomes an LF in place.
            size_t cr = Cursor++;
            if (At(Cursor) != LF) {
                Buffer[cr] = static_cast<char>(LF);
                Cursor = cr;
            }
        }
        return taken;
    }

    std::string Buffer;
    size_t Last = 0;  // the closing line end
    size_t Cursor = 0, Ahead = 0, LineStart = 0;
    int32_t Line = -1;  // the LF at the start makes it 0
};

}  // namespace

void ReplayLines(const TPatternFacts& facts, const char* begin, const char* end,
                 const std::function<void(int32_t line, const std::string& text)>& report) {
    TReplay replay(begin, end);
    std::string text;
    try {
        while (true) {
            uint16_t c = replay.ReadChar();
            int state = facts.Step(facts.Initial(), c);
            while (state != TPatternFacts::None) {
                if (facts.Accepting(state)) {
                    int32_t line = replay.ReadLine(text);
                    report(line, text);
                    break;
                }
                c = replay.ReadAheadChar();
                if (c == 0) break;
                state = facts.Step(state, c);
            }
        }
    } catch (const TReplay::TEnd&) {
        // the closing line end: every attempt of these lines has been made
    }
}
