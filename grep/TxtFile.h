// TTxtFile reads a text file for the grep as a stream of CP932 character codes through two
// cursors over one block buffer, and hands out whole lines with their numbers.
//
// The file reads as if it began with an LF (the sentinel) and ended with one (added when the
// file's last byte is not LF), so "^" and "$" as LF match at the first and the last line too.
// CR LF and a lone CR read as one LF through either cursor; a NUL byte of the file reads as a
// blank. The main cursor (ReadChar) starts each match attempt and counts lines; the look-ahead
// cursor (ReadAheadChar) extends the attempt without moving the main cursor. When a cursor
// reaches the end of the block, the part of the main cursor's line read so far is kept in
// Carry, so ReadLine can return lines that cross block boundaries whole.
//
// Invariant: the byte after the valid data is NUL (two NULs after the file's last block),
// so a NUL under a cursor is the only end test the reads make per byte.
//
// The end of the data is known only when a read returns nothing, never from the file's size:
// pipes, FIFOs, standard input ("-"), /proc files and growing files read whole. A block is
// therefore known to be the last only after it: the read that finds the end puts an empty last
// block in the buffer, holding just what the end needs (the added LF when the data does not end
// with one, then the two NULs), and the cursors cross into it like into any other block.
// Tested by txtfile_test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "grep/LineInfo.h"
#include "grep/SearchErrors.h"
#include "platform/Cp932.h"

class TSearchInput;

class TTxtFile {
  public:
    static constexpr size_t BufferSize = 102400;  // bytes asked for by one block read
    static constexpr size_t BufferSpare = 100;

    // Tests only: readers made from now on ask for blocks of this many bytes (at least 1)
    // instead of BufferSize, so that small inputs cross many block boundaries; 0 restores
    // BufferSize.
    static void SetBlockSizeForTesting(size_t size);

    // Opens the file ("-": standard input) and reads the first block. Raises EFileNotFound,
    // EEndOfFile for an empty file, EGrepCancel when cancelFlag is already set, or EInOutError
    // for a read error. cancelFlag must outlive the reader.
    TTxtFile(const std::string& fileName, const bool& cancelFlag);
    // The same over an input opened by the caller, which must outlive the reader (and is not
    // closed by it).
    TTxtFile(TSearchInput& input, const bool& cancelFlag);
    ~TTxtFile();
    TTxtFile(const TTxtFile&) = delete;
    TTxtFile& operator=(const TTxtFile&) = delete;

    // Main cursor: the next character's code; restarts the look-ahead cursor here.
    // Raises EEndOfFile at the end of the data (instead of returning the final LF).
    uint16_t ReadChar() {
        // The common case inline: a one-byte character that is no line end, followed by a byte
        // that is neither the end of the block nor a CR to fold.
        Byte b = *Cursor;
        if (b != '\n' && !IsDBCSLeadByte(b)) {
            Byte next = Cursor[1];
            if (next != 0 && next != '\r') {
                AheadCursor = ++Cursor;
                return b;
            }
        }
        return ReadCharSlow();
    }
    // Look-ahead cursor: the next character's code; 0 on every call past the end.
    uint16_t ReadAheadChar() {
        Byte b = *AheadCursor;
        if (b != '\r' && b != 0 && !IsDBCSLeadByte(b) && AheadCursor[1] != 0) {
            ++AheadCursor;
            return b;
        }
        return ReadAheadCharSlow();
    }
    // Completes the main cursor's line into lineInfo and leaves the cursor on its line end.
    // Lets pending messages run first and raises EGrepCancel when the cancel flag is set.
    void ReadLine(RE_LineInfo_t& lineInfo);

    // Called with every line the main cursor completes, when the cursor takes its line end
    // (before the next line's first attempt starts): the line's number and text as ReadLine
    // gives them. The end of the data is met only after the last line has been passed.
    std::function<void(const RE_LineInfo_t&)> OnLinePassed;

    const std::string& FileName() const { return Name; }
    int64_t LineNo() const { return LineCount; }
    // Bytes of the file read so far, for progress displays.
    uint64_t BytesRead() const { return TotalRead; }

  private:
    using Byte = unsigned char;

    uint16_t ReadCharSlow();
    uint16_t ReadAheadCharSlow();

    void Open();
    void PassLine(const Byte* lineEnd);
    void TextBetween(const Byte* from, const Byte* to, std::string& text) const;
    void ReadBlock(Byte* destination);
    Byte ReadByte();
    void CrossBlock(Byte taken);
    void CrossBlockAhead(Byte taken);
    void SecureLineAndRefill();
    void CheckCancel();

    bool InCarry(const Byte* p) const;
    bool AtCarryEnd(const Byte* p) const;
    bool InValidData(const Byte* p) const;
    Byte* CarryData() { return reinterpret_cast<Byte*>(Carry.data()); }
    const Byte* CarryData() const { return reinterpret_cast<const Byte*>(Carry.data()); }

    static size_t TestBlockSize;

    std::string Name;
    std::unique_ptr<TSearchInput> OwnedInput;  // when opened by name
    TSearchInput* File = nullptr;
    bool IsOpen = false;
    RE_LineInfo_t Passed;
    const size_t BlockSize;
    std::unique_ptr<Byte[]> Buffer;
    size_t DataLength = 0;
    bool AtFileEnd = false;  // the block in the buffer is the file's last
    Byte LastByte = 0;       // the last byte of the data read so far, as read
    std::string Carry;
    Byte* Cursor = nullptr;
    Byte* LineStart = nullptr;
    Byte* AheadCursor = nullptr;
    int64_t LineCount = 0;
    Byte PendingLead = 0;    // the lead whose second byte the main cursor is reading
    Byte LineEntryLead = 0;  // the lead that took the line end before the main cursor's line
    uint64_t Refills = 0;
    uint64_t TotalRead = 0;
    const bool& CancelFlag;
};
