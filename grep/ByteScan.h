// The byte loops of the fast search: line ends, character boundaries, byte sets and literals,
// over raw CP932 bytes in memory. Each loop touches a byte at most once and uses AVX2 where the
// processor has it (chosen once at run time), plain loops otherwise; none reads outside
// [begin, end). Tested through grep_fast_test.cpp against plain loops.
//
// Line ends are LF, CR LF and a lone CR. CP932 trail bytes are 0x40..0x7E and 0x80..0xFC, so a
// line end byte is never the second byte of a well-formed character, and the byte after a line
// end always starts a character (a lead byte directly before a line end takes the line end as its
// second byte; the search treats such lines apart).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Cp932.h"

namespace ByteScan {

// The fixed CP932 lead-byte ranges the line reader splits file text by.
inline bool IsLead(unsigned char b) {
    return IsDBCSLeadByte(b);
}
inline bool IsLineEnd(unsigned char b) {
    return b == '\n' || b == '\r';
}

// Line ends in [begin, end): LF, CR LF (once) and lone CR. The range must not split a CR LF.
uint64_t CountLineEnds(const char* begin, const char* end);
// The first LF or CR in [begin, end), or end.
const char* FindLineEnd(const char* begin, const char* end);
// The last LF or CR in [begin, end), or null.
const char* FindLastLineEnd(const char* begin, const char* end);
// The first byte in [begin, end) that is not ASCII (0x80 or above), or end.
const char* FindNonAscii(const char* begin, const char* end);
// The same, adding the line ends before that byte to lineEnds (as CountLineEnds, in one pass).
const char* FindNonAscii(const char* begin, const char* end, uint64_t& lineEnds);
// The start of the line holding p: just after the last LF or CR before p, but not before floor
// (a line start itself).
const char* FindLineStart(const char* floor, const char* p);
// Just past the line end at p (CR LF as one); p must point at an LF or CR before end.
inline const char* SkipLineEnd(const char* p, const char* end) {
    return (*p == '\r' && p + 1 < end && p[1] == '\n') ? p + 2 : p + 1;
}

// True when the byte at p starts a character, given that floor <= p does. Looks back only over
// the run of lead-range bytes before p: the byte before such a run ends a character whatever it
// is, and inside the run every lead takes the next byte.
bool IsCharStart(const char* floor, const char* p);

// A set of byte values, searched for with a table shuffle per 32 bytes.
class TByteSet {
  public:
    void Add(unsigned char b);
    bool Has(unsigned char b) const { return (Bits[b >> 3] >> (b & 7)) & 1; }
    // The first byte in [begin, end) that is in the set, or end.
    const char* Find(const char* begin, const char* end) const;

    // The shuffle tables of the vector search (each twice, for both halves of a 32-byte
    // register): entry l has bit h set when the byte h * 16 + l is in the set, for h 0..7
    // (LowTable) and 8..15 (HighTable, bit h - 8).
    std::array<uint8_t, 32> LowTable{};
    std::array<uint8_t, 32> HighTable{};

  private:
    std::array<uint8_t, 32> Bits{};
};

// The characters that can begin something, approximated by bytes: a byte of Always wherever it
// stands, a byte of Singles when the byte after it is of SingleNexts, and a byte of Leads when
// the byte after it is of Trails (at the end of the range, the byte after is taken to fit).
struct TCharStarts {
    TByteSet Always;
    TByteSet Singles, SingleNexts;
    TByteSet Leads, Trails;
    // Whether the place p (before end) is one of them.
    bool At(const char* p, const char* end) const;
};

// Walks the places of a TCharStarts in [.., end) in order, testing 32 bytes at a time and each
// 32 bytes once, however many places they hold.
class TCharStartWalker {
  public:
    TCharStartWalker(const TCharStarts& starts, const char* end) : Starts(starts), End(end) {}
    // The first place at or after p, or end.
    const char* Next(const char* p);

  private:
    const TCharStarts& Starts;
    const char* End;
    const char* Chunk = nullptr;  // the last 32 bytes tested, and their places
    uint32_t Places = 0;
};

// Finds a fixed byte string: a vector compare on its two rarest bytes (by the rough frequency
// table below), then a full comparison.
class TLiteralFinder {
  public:
    explicit TLiteralFinder(std::string needle);
    const std::string& Needle() const { return Text; }
    // The first occurrence starting in [begin, end) and lying wholly before end, or end.
    const char* Find(const char* begin, const char* end) const;

  private:
    std::string Text;
    size_t First = 0, Second = 0;  // the offsets compared first
};

// A rough share of each byte value in Japanese CP932 text with some ASCII, for choosing which
// bytes and which literals to search for. Only the order matters.
double ByteFrequency(unsigned char b);
// The expected share of positions where a search for the literal stops, by the same table.
double LiteralFrequency(const std::string& literal);

}  // namespace ByteScan
