// Reading an input once, with its first block kept for the binary decision.
#include "grep/SearchInput.h"

#include <algorithm>
#include <cstring>

#include "grep/AsciiPrefix.h"
#include "grep/Decompressor.h"
#include "grep/InputSniffer.h"
#include "grep/LineOffsets.h"
#include "grep/SearchErrors.h"
#include "grep/Utf8Source.h"
#include "platform/Files.h"

// The state kept while the input has been all ASCII, before the encoding is decided. It holds the
// lines the decoder is to keep, whether to read ahead to SniffBytes, and the ASCII tracker that
// counts line ends and holds the current line.
struct TSearchInput::TLateDecision {
    size_t KeepLines;
    bool ReadAhead;
    TAsciiPrefix Ascii;
};

// Opening through OpenSearchedFile makes a failure to open raise EFileNotFound.
TSearchInput::TSearchInput(const std::string& fileName)
    : FileName(fileName), File(OpenSearchedFile(fileName)) {}

TSearchInput::~TSearchInput() = default;

// Up to HeadSize bytes are read to recognise compression. When the input is compressed, the
// decompressor's reader hands those bytes back first (CompressedTaken counts them) before it reads
// the file, so none are lost. Otherwise they become the head as they are. An empty read marks the
// end, and RawRead then does not read again.
bool TSearchInput::DecompressIfCompressed() {
    CompressedHead.resize(HeadSize);
    CompressedHead.resize(File->BlockRead(CompressedHead.data(), HeadSize));
    const TCompression kind = CompressionOf(CompressedHead);
    if (kind != TCompression::None) {
        Decompressor = TDecompressor::Make(kind, [this](char* buffer, size_t count) {
            if (CompressedTaken < CompressedHead.size()) {
                const size_t n = std::min(count, CompressedHead.size() - CompressedTaken);
                std::memcpy(buffer, CompressedHead.data() + CompressedTaken, n);
                CompressedTaken += n;
                return n;
            }
            return File->BlockRead(buffer, count);
        });
    }
    if (Decompressor) return true;
    // Not compressed: what was read is the head.
    HeadBytes = std::move(CompressedHead);
    CompressedHead.clear();
    HeadRead = true;
    EndSeen = HeadBytes.empty();
    return false;
}

size_t TSearchInput::SourceRead(void* buffer, size_t count) {
    if (Decompressor) return Decompressor->Read(static_cast<char*>(buffer), count);
    return File->BlockRead(buffer, count);
}

// The head is read once, decompressed when a decompressor is set. Once RawRead has handed out all
// of it, HeadBytes is cleared and a later call gives an empty view.
std::string_view TSearchInput::Head() {
    if (!HeadRead) {
        HeadBytes.resize(HeadSize);
        HeadBytes.resize(SourceRead(HeadBytes.data(), HeadSize));
        HeadRead = true;
        EndSeen = HeadBytes.empty();
    }
    return HeadBytes;
}

// There are three paths: decoded text once a decoder exists, the pending late decision, or raw
// bytes. When transcoding with offsets, the source bytes before the decoder's first kept line are
// erased only when that is more than half of SourceKept. For example, with 1000 bytes kept, a cut
// of 600 is made and a cut of 400 waits.
size_t TSearchInput::BlockRead(void* buffer, size_t count) {
    size_t n = 0;
    if (Utf8) {
        n = Utf8->Read(static_cast<char*>(buffer), count);
        if (Transcoder && RawLines) {
            // The own bytes and line starts of the lines the decoder no longer keeps go.
            Transcoder->ForgetLinesBefore(Utf8->FirstLine());
            if (const auto start = Transcoder->LineStart(Utf8->FirstLine())) {
                const size_t cut = std::min<size_t>(*start - SourceKeptOffset, SourceKept.size());
                if (cut > SourceKept.size() / 2) {
                    SourceKept.erase(0, cut);
                    SourceKeptOffset += cut;
                }
            }
        }
    } else if (Late) {
        n = ReadBeforeDecision(static_cast<char*>(buffer), count);
    } else {
        n = RawRead(buffer, count);
        PassRaw(static_cast<const char*>(buffer), n);
    }
    // OnBytes sees exactly what this call returns, which is the decoded text when decoding.
    if (OnBytes && n > 0) OnBytes(std::string_view(static_cast<const char*>(buffer), n));
    return n;
}

void TSearchInput::PassRaw(const char* bytes, size_t count) {
    if (RawLines) RawLines->Pass(std::string_view(bytes, count));
}

void TSearchInput::KeepSource(std::string_view bytes) {
    if (RawLines) SourceKept.append(bytes);
}

void TSearchInput::TrackOffsets(size_t keepLines) {
    RawLines = std::make_unique<TLineOffsets>(keepLines);
}

// The source offset of a line's start. The transcoder's record is asked first, then the UTF-8
// decoder's, then the raw line offsets; the result is nullopt when none of them knows the line.
std::optional<uint64_t> TSearchInput::LineOffset(int64_t lineNo) const {
    if (lineNo == 1) return 0;  // a byte order mark too is the first line's
    if (Transcoder) return Transcoder->LineStart(static_cast<uint64_t>(lineNo));
    if (Utf8) {
        if (auto offset = Utf8->OwnOffset(static_cast<uint64_t>(lineNo), 0)) return offset;
    }
    return RawLines ? RawLines->Of(lineNo) : std::nullopt;
}

// For transcoded input, the line's source bytes in SourceKept are converted again up to position
// at. The result is nullopt once the line's start has been erased from SourceKept. Raw input keeps
// its bytes, so the offset is the line start plus at.
std::optional<uint64_t> TSearchInput::OffsetInLine(int64_t lineNo, size_t at) const {
    if (Transcoder) {
        const auto start = Transcoder->LineStart(static_cast<uint64_t>(lineNo));
        if (!start || *start < SourceKeptOffset) return std::nullopt;
        const auto next = Transcoder->LineStart(static_cast<uint64_t>(lineNo) + 1);
        const std::string_view kept(SourceKept);
        const size_t from = static_cast<size_t>(*start - SourceKeptOffset);
        const size_t to = next ? static_cast<size_t>(*next - SourceKeptOffset) : kept.size();
        return *start + TTranscoder::SourceOffset(TranscodedFrom, kept.substr(from, to - from), at,
                                                  lineNo == 1);
    }
    if (Utf8) {
        if (auto offset = Utf8->OwnOffset(static_cast<uint64_t>(lineNo), at)) return offset;
    }
    const auto start = RawLines ? RawLines->Of(lineNo) : std::nullopt;
    if (!start) return std::nullopt;
    return *start + at;
}

// The head is read before Late exists, so the head's read is never routed through the decision.
void TSearchInput::DecodeUtf8FromFirstNonAscii(size_t keepLines, bool readAhead) {
    Head();
    Late = std::make_unique<TLateDecision>(TLateDecision{keepLines, readAhead, {}});
}

// A read while the input is all ASCII so far: the bytes as they are, up to the first
// non-ASCII byte, where the decision is made.
size_t TSearchInput::ReadBeforeDecision(char* buffer, size_t count) {
    // Ascii.Pass gives the index of the first non-ASCII byte, or npos. A block that is all ASCII
    // goes on as it is.
    const size_t n = RawRead(buffer, count);
    const size_t first = Late->Ascii.Pass(std::string_view(buffer, n));
    if (first == std::string_view::npos) {
        PassRaw(buffer, n);
        return n;
    }
    PassRaw(buffer, first);
    std::string rest(buffer + first, n - first);
    if (Late->ReadAhead) {
        while (rest.size() < SniffBytes) {
            const size_t before = rest.size();
            rest.resize(SniffBytes);
            rest.resize(before + RawRead(rest.data() + before, SniffBytes - before));
            if (rest.size() == before) break;
        }
    } else {
        if (HeadTaken < HeadBytes.size()) {
            // The rest of the head was read with it: looked at without waiting for more.
            rest.append(HeadBytes, HeadTaken);
            HeadBytes.clear();
            HeadTaken = 0;
        }
        // A character cut by the read decides nothing: its writer is still writing it, so the
        // bytes that complete it are waited for.
        char more[4096];
        while (Utf8DecisionWaits(rest)) {
            const size_t got = RawRead(more, sizeof more);
            if (got == 0) break;
            rest.append(more, got);
        }
    }
    // Moving Late out sends later reads to the decoder or the raw path. The take-over carries the
    // line number (line ends so far plus 1), the current line's bytes, whether a CR came last, and
    // that line's start offset.
    const std::unique_ptr<TLateDecision> late = std::move(Late);
    TUtf8Source::TTakeOver from{late->Ascii.LineEnds() + 1, late->Ascii.LineSoFar(),
                                late->Ascii.AfterCr(), RawLines ? RawLines->LastStart() : 0};
    // For EUC-JP, SourceKept starts with the current line's ASCII start, so that OffsetInLine can
    // convert the whole line again.
    if (!LooksUtf8(rest) && LooksEucJp(rest)) {
        TranscodedFrom = TTextEncoding::EucJp;
        Transcoder = std::make_unique<TTranscoder>(TranscodedFrom);
        if (RawLines) {
            // The line's ASCII start is its own bytes too.
            Transcoder->NoteLineStarts(from.LineNo, from.LineStart, RawLines->PassedBytes());
            SourceKept = from.LineSoFar;
            SourceKeptOffset = from.LineStart;
            KeepSource(rest);
        }
        std::string converted;
        Transcoder->Convert(rest, false, converted);
        Utf8 = std::make_unique<TUtf8Source>(
            [this](char* raw, size_t size) { return TranscodedRead(raw, size); },
            std::move(converted), late->KeepLines, std::move(from));
        if (!KeepOriginals) Utf8->ForgetOwnBytes();
        // When the block had ASCII bytes before the first non-ASCII one, only those are returned
        // now, since they are already in buffer; the decoded text follows on the next call. When
        // the block started with the non-ASCII byte, decoded text is read at once.
        return first > 0 ? first : Utf8->Read(buffer, count);
    }
    // CP932 is not decoded. The block is returned as read, and Ahead holds the bytes read past it.
    // For example, with n=100 and first=40, a rest grown to 300 bytes leaves 240 in Ahead.
    if (!LooksUtf8(rest)) {
        // CP932: the block as read; the bytes read beyond it come next.
        PassRaw(buffer + first, n - first);
        Ahead = rest.substr(n - first);
        AheadTaken = 0;
        return n;
    }
    Utf8 =
        std::make_unique<TUtf8Source>([this](char* raw, size_t size) { return RawRead(raw, size); },
                                      std::move(rest), late->KeepLines, std::move(from));
    if (!KeepOriginals) Utf8->ForgetOwnBytes();
    return first > 0 ? first : Utf8->Read(buffer, count);
}

void TSearchInput::DecodeUtf8(size_t keepLines) {
    // The decoder takes the head; it stays here for Head (the binary decision), passed over by
    // the raw reads.
    std::string head(Head());
    // HeadTaken at the head's end makes RawRead pass over the bytes the decoder already holds.
    HeadTaken = HeadBytes.size();
    Utf8 = std::make_unique<TUtf8Source>(
        [this](char* buffer, size_t count) { return RawRead(buffer, count); }, std::move(head),
        keepLines);
}

void TSearchInput::Transcode(TTextEncoding encoding, size_t keepLines) {
    std::string head(Head());
    HeadTaken = HeadBytes.size();
    TranscodedFrom = encoding;
    Transcoder = std::make_unique<TTranscoder>(encoding);
    if (RawLines) {
        Transcoder->NoteLineStarts(1, 0, 0);
        KeepSource(head);
    }
    std::string first;
    Transcoder->Convert(head, false, first);
    Utf8 = std::make_unique<TUtf8Source>(
        [this](char* buffer, size_t count) { return TranscodedRead(buffer, count); },
        std::move(first), keepLines);
}

// Raw bytes are read in blocks of up to 64 KiB and converted. A block that converts to no text is
// followed by another read. The zero read converts with the end flag set; after that, each call
// returns 0.
size_t TSearchInput::TranscodedRead(char* buffer, size_t count) {
    while (TranscodedTaken == TranscodedText.size()) {
        if (TranscodeEnded) return 0;
        TranscodedText.clear();
        TranscodedTaken = 0;
        char raw[65536];
        const size_t n = RawRead(raw, sizeof raw);
        KeepSource(std::string_view(raw, n));
        TranscodeEnded = n == 0;
        Transcoder->Convert(std::string_view(raw, n), TranscodeEnded, TranscodedText);
    }
    const size_t n = std::min(count, TranscodedText.size() - TranscodedTaken);
    std::memcpy(buffer, TranscodedText.data() + TranscodedTaken, n);
    TranscodedTaken += n;
    return n;
}

bool TSearchInput::IsBinary() {
    // UTF-16 text holds zero bytes even in ASCII characters, so it is never taken as binary.
    const bool utf16 = Transcoder && (TranscodedFrom == TTextEncoding::Utf16Le ||
                                      TranscodedFrom == TTextEncoding::Utf16Be);
    return !utf16 && IsBinaryHead(Head());
}

void TSearchInput::ForgetOriginalLines() {
    KeepOriginals = false;
    if (Utf8) Utf8->ForgetOwnBytes();
    // While the decision is pending, the ASCII tracker's line is dropped too.
    if (Late) Late->Ascii.ForgetLine();
}

std::optional<std::string_view> TSearchInput::OriginalLine(int64_t lineNo) const {
    // The result is nullopt without a decoder or for line numbers below 1.
    if (!Utf8 || lineNo < 1) return std::nullopt;
    return Utf8->OriginalLine(static_cast<uint64_t>(lineNo));
}

// Bytes come in this order: Ahead, then the rest of the head, then the source. BeforeRead runs
// before each read of the source, and a zero read sets EndSeen, after which there are no further
// reads.
size_t TSearchInput::RawRead(void* buffer, size_t count) {
    // The bytes read for the encoding decision come right after what was handed out (before
    // the rest of the head, when the decision was made inside it).
    if (AheadTaken < Ahead.size()) {
        size_t n = std::min(count, Ahead.size() - AheadTaken);
        std::memcpy(buffer, Ahead.data() + AheadTaken, n);
        AheadTaken += n;
        return n;
    }
    if (HeadTaken < HeadBytes.size()) {
        size_t n = std::min(count, HeadBytes.size() - HeadTaken);
        std::memcpy(buffer, HeadBytes.data() + HeadTaken, n);
        HeadTaken += n;
        if (HeadTaken == HeadBytes.size()) {
            HeadBytes.clear();
            HeadBytes.shrink_to_fit();
            HeadTaken = 0;
        }
        return n;
    }
    // An empty head was the end already: a terminal is not asked again.
    if (EndSeen) return 0;
    if (BeforeRead) BeforeRead();
    size_t n = SourceRead(buffer, count);
    EndSeen = n == 0;
    return n;
}

void TSearchInput::Close() {
    File->Close();
}

// An input counts as binary when its head holds a NUL byte; an empty head does not.
bool IsBinaryHead(std::string_view head) {
    return head.find('\0') != std::string_view::npos;
}
