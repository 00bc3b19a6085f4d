// The line screen of the lazily searched grep; see LazyScreen.h.
#include "grep/LazyScreen.h"

#include "grep/TxtFile.h"
#include "regex/LazyDfa.h"

bool ReadsApart(uint16_t code) {
    if (code < 0x100) return IsDBCSLeadByte(static_cast<unsigned char>(code));
    const auto trail = static_cast<unsigned char>(code & 0xFF);
    return trail == '\n' || trail == '\r';
}

bool ScreenedAttempt(TLazyDfa& lazy, TLazyDfa& screen, TTxtFile& reader, uint16_t c, bool& skip) {
    int32_t attempt = lazy.Next(lazy.Initial(), c);
    int32_t others = screen.Initial();  // the attempts that start after c
    bool othersMayMatch = false;
    bool lineEnded = false;  // the screen has read the line end (or the end of the data)
    while (true) {
        if (attempt != TLazyDfa::None && lazy.Accepting(attempt)) return true;
        if (attempt == TLazyDfa::None && (othersMayMatch || lineEnded)) break;
        c = reader.ReadAheadChar();
        if (c == 0) {  // past the end of the data: every attempt has ended
            lineEnded = true;
            break;
        }
        if (attempt != TLazyDfa::None) attempt = lazy.Next(attempt, c);
        if (!othersMayMatch && !lineEnded) {
            // A start at this code is counted too, even at the line end (it belongs to the
            // next line): it can only make the screen more cautious.
            others = screen.Next(others, c);
            if (screen.Accepting(others)) othersMayMatch = true;
            if (c == '\n') lineEnded = true;
        }
        // Whatever the screen says, the attempt itself goes on until it ends, as the
        // reference's does.
        if (lineEnded && attempt == TLazyDfa::None) break;
    }
    skip = lineEnded && !othersMayMatch;
    return false;
}
