// The two-cursor line reader. See TxtFile.h for the model; the comments here say why each
// step is needed to keep the invariants.
#include "grep/TxtFile.h"

#include <functional>
#include <optional>

#include "grep/SearchInput.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';
constexpr unsigned char Blank = ' ';

template <typename T>
bool Within(const T* p, const T* begin, const T* end) {
    return !std::less<const T*>()(p, begin) && std::less<const T*>()(p, end);
}

}  // namespace

size_t TTxtFile::TestBlockSize = 0;

void TTxtFile::SetBlockSizeForTesting(size_t size) {
    TestBlockSize = size;
}

TTxtFile::TTxtFile(const std::string& fileName, const bool& cancelFlag)
    : Name(fileName),
      OwnedInput(std::make_unique<TSearchInput>(fileName)),
      File(OwnedInput.get()),
      BlockSize(TestBlockSize > 0 ? TestBlockSize : BufferSize),
      CancelFlag(cancelFlag) {
    IsOpen = true;
    Open();
}

TTxtFile::TTxtFile(TSearchInput& input, const bool& cancelFlag)
    : Name(input.Name()),
      File(&input),
      BlockSize(TestBlockSize > 0 ? TestBlockSize : BufferSize),
      CancelFlag(cancelFlag) {
    Open();
}

void TTxtFile::Open() {
    Buffer = std::make_unique<Byte[]>(BlockSize + BufferSpare);  // value-initialised: zero-filled
    Buffer[0] = LF;  // the sentinel: the first line, too, follows an LF
    ReadBlock(Buffer.get() + 1);
    ++DataLength;
    Cursor = AheadCursor = LineStart = Buffer.get();
}

TTxtFile::~TTxtFile() {
    if (!IsOpen) return;
    try {
        File->Close();
    } catch (const EInOutError&) {
        // Closing a file opened read-only cannot lose data; a destructor must not throw.
    }
}

void TTxtFile::CheckCancel() {
    if (CancelFlag) throw EGrepCancel();
}

// Reads the next block to destination. A read that returns nothing ends the data: an empty file
// raises EEndOfFile; otherwise the block just read becomes the last block, empty but for the LF
// the data needs when its last byte is not LF, followed by the two NULs.
void TTxtFile::ReadBlock(Byte* destination) {
    size_t count = File->BlockRead(destination, BlockSize);
    TotalRead += count;
    if (count == 0) {
        if (TotalRead == 0) throw EEndOfFile();
        AtFileEnd = true;
        DataLength = 0;
        if (LastByte != LF) destination[DataLength++] = LF;  // the last line gets a line end
        destination[DataLength] = 0;
        destination[DataLength + 1] = 0;
        return;
    }
    DataLength = count;
    LastByte = destination[count - 1];
    // A cursor that continues at the buffer's start after a refill does not test that byte.
    if (destination[0] == 0) destination[0] = Blank;
    destination[count] = 0;
    ProcessMessages();
    CheckCancel();
}

bool TTxtFile::InCarry(const Byte* p) const {
    return !Carry.empty() && Within(p, CarryData(), CarryData() + Carry.size());
}

bool TTxtFile::AtCarryEnd(const Byte* p) const {
    return !Carry.empty() && p == CarryData() + Carry.size();
}

bool TTxtFile::InValidData(const Byte* p) const {
    return Within<Byte>(p, Buffer.get(), Buffer.get() + DataLength);
}

// Keeps the main cursor's line (from LineStart) in Carry, then reads the next block to the
// buffer's start. LineStart and both cursors move to their bytes in Carry, so that they stay
// valid when Carry grows and when the buffer is overwritten; a cursor at the end of the block
// comes to the end of Carry, from where it goes on at the buffer's start. (The look-ahead
// cursor lies behind the main cursor only while a main read runs: after one that ran into the
// end of the data it still reads the data's last bytes; in the middle of one that has moved
// LineStart past it, it is set anew before the read ends, and goes along with the main cursor.)
void TTxtFile::SecureLineAndRefill() {
    const bool lineInCarry = InCarry(LineStart);
    const Byte* validEnd = Buffer.get() + DataLength;
    const Byte* keptFrom = lineInCarry ? Buffer.get() : LineStart;
    auto offsetInNewCarry = [&](const Byte* p) -> std::optional<size_t> {
        if (InCarry(p) || AtCarryEnd(p)) return static_cast<size_t>(p - CarryData());
        if (!Within(p, keptFrom, validEnd + 1)) return std::nullopt;
        return (lineInCarry ? Carry.size() : 0) + static_cast<size_t>(p - keptFrom);
    };
    const size_t line = *offsetInNewCarry(LineStart);
    const size_t cursor = *offsetInNewCarry(Cursor);
    const size_t ahead = offsetInNewCarry(AheadCursor).value_or(cursor);
    if (lineInCarry) {
        Carry.append(reinterpret_cast<const char*>(Buffer.get()), DataLength);
    } else {
        Carry.assign(reinterpret_cast<const char*>(LineStart),
                     static_cast<size_t>(validEnd - LineStart));
    }
    LineStart = CarryData() + line;
    Cursor = CarryData() + cursor;
    AheadCursor = CarryData() + ahead;
    ++Refills;
    ReadBlock(Buffer.get());
}

// The main cursor stands on a NUL: the end of Carry, a NUL byte of the file, the end of the
// file, or the end of the block. The block after it may be the empty last one, so the new place
// is tested again.
void TTxtFile::CrossBlock(Byte taken) {
    while (*Cursor == 0) {
        if (AtCarryEnd(Cursor)) {
            Cursor = Buffer.get();
        } else if (InValidData(Cursor)) {
            *Cursor = Blank;
        } else if (AtFileEnd) {
            if (taken == 0) --Cursor;  // never run past the two end bytes on repeated reads
            throw EEndOfFile();
        } else {
            SecureLineAndRefill();  // the cursor comes to the end of Carry, then on
        }
    }
}

void TTxtFile::CrossBlockAhead(Byte taken) {
    while (*AheadCursor == 0) {
        if (AtCarryEnd(AheadCursor)) {
            AheadCursor = Buffer.get();
        } else if (InValidData(AheadCursor)) {
            *AheadCursor = Blank;
        } else if (AtFileEnd) {
            if (taken == 0) --AheadCursor;  // past the end every read returns 0
            return;
        } else {
            SecureLineAndRefill();  // the cursor comes to the end of Carry, then on
        }
    }
}

TTxtFile::Byte TTxtFile::ReadByte() {
    if (*Cursor == LF && OnLinePassed) PassLine(Cursor);
    Byte taken = *Cursor++;
    if (*Cursor == 0) CrossBlock(taken);
    if (taken == LF) {
        if (!InCarry(Cursor)) Carry.clear();
        LineStart = Cursor;
        LineEntryLead = PendingLead;
        ++LineCount;
    }
    if (*Cursor == CR) {
        // Fold the CR: CR LF reads as its LF, a lone CR becomes an LF in place.
        Byte* cr = Cursor;
        uint64_t refills = Refills;
        ++Cursor;
        if (*Cursor == 0) CrossBlock(CR);
        // A refill moved the CR, the old block's last byte, to the end of Carry.
        if (Refills != refills) cr = CarryData() + Carry.size() - 1;
        if (*Cursor != LF) {
            *cr = LF;
            Cursor = cr;
        }
    }
    AheadCursor = Cursor;
    return taken;
}

uint16_t TTxtFile::ReadCharSlow() {
    Byte lead = ReadByte();
    uint16_t code = lead;
    if (IsDBCSLeadByte(lead)) {
        PendingLead = lead;  // a line end taken as the second byte enters its line by the lead
        code = static_cast<uint16_t>(lead << 8 | ReadByte());
        PendingLead = 0;
    }
    AheadCursor = Cursor;
    return code;
}

uint16_t TTxtFile::ReadAheadCharSlow() {
    Byte taken = *AheadCursor++;
    if (*AheadCursor == 0) CrossBlockAhead(taken);
    if (taken == CR) {
        if (*AheadCursor == LF) {
            ++AheadCursor;
            if (*AheadCursor == 0) CrossBlockAhead(LF);
        }
        return LF;
    }
    if (IsDBCSLeadByte(taken)) {
        Byte trail = *AheadCursor++;
        if (*AheadCursor == 0) CrossBlockAhead(trail);
        return static_cast<uint16_t>(taken << 8 | trail);
    }
    return taken;
}

void TTxtFile::ReadLine(RE_LineInfo_t& lineInfo) {
    ProcessMessages();
    CheckCancel();
    while (*Cursor != LF) ReadByte();
    TextBetween(LineStart, Cursor, lineInfo.Line);
    lineInfo.LineNo = LineCount;
    lineInfo.EntryLead = LineEntryLead;
}

// The text from the line start from to the line end to, which lie in Carry or the buffer.
void TTxtFile::TextBetween(const Byte* from, const Byte* to, std::string& text) const {
    const char* end = reinterpret_cast<const char*>(to);
    if (InCarry(from)) {
        size_t offset = static_cast<size_t>(from - CarryData());
        if (InCarry(to)) {
            text.assign(Carry, offset, static_cast<size_t>(to - CarryData()) - offset);
        } else {
            text.assign(Carry, offset);
            text.append(reinterpret_cast<const char*>(Buffer.get()), end);
        }
    } else {
        text.assign(reinterpret_cast<const char*>(from), end);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

// The main cursor is about to take the line end of its line (the sentinel ends no line).
void TTxtFile::PassLine(const Byte* lineEnd) {
    if (LineCount == 0) return;
    TextBetween(LineStart, lineEnd, Passed.Line);
    Passed.LineNo = LineCount;
    Passed.EntryLead = LineEntryLead;
    OnLinePassed(Passed);
}
