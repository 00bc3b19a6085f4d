// TSearchInput is one opened input of a search: a file, a pipe, a FIFO, a terminal or standard
// input ("-"), read once from its start to its end. Before the search starts, the first block is
// read and kept (Head) so that what the input is can be decided from it - a block holding a NUL
// byte is binary - without reading the input twice; the search then reads that block again
// through BlockRead, followed by the rest of the input. Memory stays at one block (two while the
// encoding is decided).
// Tested in tests/utf8_input_test.cpp and through the searches in tests/grep_fast_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "grep/Transcoder.h"

class TByteFile;
class TLineOffsets;
class TDecompressor;
class TUtf8Source;

class TSearchInput {
  public:
    // The bytes read ahead for the decision: one read of the system, at most this many.
    static constexpr size_t HeadSize = 32768;

    // Opens the input ("-": standard input). Raises EFileNotFound when it cannot be opened.
    explicit TSearchInput(const std::string& fileName);
    ~TSearchInput();
    TSearchInput(const TSearchInput&) = delete;
    TSearchInput& operator=(const TSearchInput&) = delete;

    const std::string& Name() const { return FileName; }

    // --search-zip: when the input's first bytes are those of gzip, bzip2 or xz data, everything
    // read from now on (Head too) is the decompressed data (Decompressor.h). True then. Call
    // first, before Head.
    bool DecompressIfCompressed();

    // The input's first bytes (one read, so a pipe or terminal never waits for more than its
    // writer has given). Raises EInOutError when reading fails.
    std::string_view Head();

    // Reads up to count bytes: first what Head read, then the input itself. 0 at the end.
    size_t BlockRead(void* buffer, size_t count);

    // When set, called before each read of the input after the first: a reader of a pipe or a
    // terminal writes out what it holds before it may have to wait.
    std::function<void()> BeforeRead;
    // When set, called with the bytes of every BlockRead, as handed out and in order: whoever
    // must look at the whole input (the conversion's UTF-8 decision) looks at the bytes the
    // search reads, instead of reading the input a second time.
    std::function<void(std::string_view bytes)> OnBytes;

    // Closes the input now; raises EInOutError when the close fails.
    void Close();

    // From now on BlockRead hands out the input decoded from UTF-8 to CP932 (Utf8Source.h),
    // keeping the input's own bytes of the lines that may still be reported, and at least
    // keepLines lines behind the one being read. Call after Head and before the first BlockRead.
    void DecodeUtf8(size_t keepLines);
    // For auto encoding: BlockRead hands out the input as it is up to its first non-ASCII byte; the
    // bytes from there decide (LooksUtf8, InputSniffer.h) whether the rest is decoded as DecodeUtf8
    // does. They are the SniffBytes from that byte on with readAhead (a regular file, read on as
    // far as that), otherwise only what the read that brought the byte gave (a pipe or a terminal:
    // a line is never held back waiting for more input). Call after Head and before the first
    // BlockRead.
    void DecodeUtf8FromFirstNonAscii(size_t keepLines, bool readAhead);
    bool DecodesUtf8() const { return Utf8 != nullptr; }
    // From now on BlockRead hands out the input turned from the encoding into UTF-8
    // (Transcoder.h) and then decoded as DecodeUtf8 does; a line prints as its UTF-8. Call
    // after Head and before the first BlockRead. The late decision of
    // DecodeUtf8FromFirstNonAscii takes this way too for bytes that are EUC-JP.
    void Transcode(TTextEncoding encoding, size_t keepLines);
    // The encoding the input is turned from, or null.
    const TTextEncoding* Transcoded() const { return Transcoder ? &TranscodedFrom : nullptr; }
    // Whether the input is binary: a NUL in its head (UTF-16 holds NULs as text: never).
    bool IsBinary();
    // The lines' own bytes will never be asked for (the search only counts lines or tells that
    // the input matches): a decoded input keeps none (OriginalLine gives nullopt), so a line of
    // any length takes no memory. Call before the first BlockRead.
    void ForgetOriginalLines();
    // -b: the offsets of the lines that may still be shown, and of places in them, are kept in
    // the input's own bytes (with --search-zip, of the decompressed data). Call before the
    // encoding is chosen (before DecodeUtf8, Transcode and the rest) and the first BlockRead.
    void TrackOffsets(size_t keepLines);
    // The offset of line lineNo's first byte; nullopt for a line no longer kept.
    std::optional<uint64_t> LineOffset(int64_t lineNo) const;
    // The offset of the byte at `at` of the line as it prints: of OriginalLine(lineNo) for a
    // decoded input (its UTF-8 for a transcoded one), of the line's text otherwise.
    std::optional<uint64_t> OffsetInLine(int64_t lineNo, size_t at) const;
    // A decoded input: the bytes of line lineNo as they are in the input (nullopt for a line
    // no longer kept, and always for an input read as it is).
    std::optional<std::string_view> OriginalLine(int64_t lineNo) const;

  private:
    struct TLateDecision;

    size_t RawRead(void* buffer, size_t count);
    size_t SourceRead(void* buffer, size_t count);
    size_t TranscodedRead(char* buffer, size_t count);
    size_t ReadBeforeDecision(char* buffer, size_t count);

    std::string FileName;
    std::unique_ptr<TByteFile> File;
    std::string HeadBytes;
    size_t HeadTaken = 0;  // of HeadBytes, the bytes BlockRead has handed out
    bool HeadRead = false;
    bool EndSeen = false;  // a read returned nothing: the input has ended
    std::unique_ptr<TUtf8Source> Utf8;
    std::unique_ptr<TLateDecision> Late;  // the encoding not decided yet
    std::string Ahead;                    // bytes read for the decision, not handed out yet
    size_t AheadTaken = 0;
    std::unique_ptr<TDecompressor> Decompressor;
    std::string CompressedHead;  // the compressed bytes read to recognise the format
    size_t CompressedTaken = 0;
    std::unique_ptr<TTranscoder> Transcoder;
    TTextEncoding TranscodedFrom = TTextEncoding::EucJp;
    std::string TranscodedText;  // made by the transcoder, not handed to the decoder yet
    size_t TranscodedTaken = 0;
    bool TranscodeEnded = false;
    bool KeepOriginals = true;
    // TrackOffsets: the lines of what is handed out as it is read; for a transcoded input its
    // own bytes from the first line still kept on.
    std::unique_ptr<TLineOffsets> RawLines;
    std::string SourceKept;
    uint64_t SourceKeptOffset = 0;
    void PassRaw(const char* bytes, size_t count);
    void KeepSource(std::string_view bytes);
};

// Whether an input whose first bytes are these is binary rather than text: a NUL among them.
bool IsBinaryHead(std::string_view head);
