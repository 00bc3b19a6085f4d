// Follows an input read as it is while its bytes are all ASCII, which read the same as CP932 and
// as UTF-8: finds the first byte that is not ASCII, and keeps what a UTF-8 decoder taking over
// from there needs to go on as if it had read the input from its start - how many lines went
// before and the bytes of the current line so far.
// Tested in tests/utf8_input_test.cpp (LateDecisionTest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class TAsciiPrefix {
  public:
    // The offset of the first non-ASCII byte in bytes (npos when there is none); the bytes
    // before it are passed.
    size_t Pass(std::string_view bytes);

    // Line ends passed: LF, CR LF (once) and a lone CR (a CR at the end counts as one; an LF
    // after it does not count again).
    uint64_t LineEnds() const { return Ends; }
    // The last byte passed is a CR: an LF next belongs to it.
    bool AfterCr() const { return LastWasCr; }
    // The bytes passed since the last line end.
    const std::string& LineSoFar() const { return Line; }
    // The bytes of the line so far are not needed (no line's own bytes will be asked for):
    // none are kept from now on, and LineSoFar stays empty.
    void ForgetLine() {
        KeepLine = false;
        Line.clear();
        Line.shrink_to_fit();
    }

  private:
    uint64_t Ends = 0;
    bool LastWasCr = false;
    std::string Line;
    bool KeepLine = true;
};

// The offset of the first byte of bytes that is not ASCII, or npos.
size_t FindNonAscii(std::string_view bytes);
