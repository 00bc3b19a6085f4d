// Decompression through zlib, libbz2 and liblzma; see Decompressor.h.
#include "grep/Decompressor.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace {

// The size of each read from the raw input into In; the buffer is refilled only after the library
// has taken every byte of it.
constexpr size_t InputBlock = 64 * 1024;

// What the three libraries share: a buffer of compressed bytes refilled from the raw input,
// and a loop that asks the library for output until some comes or the data ends.
class TStreamDecompressor : public TDecompressor {
  public:
    explicit TStreamDecompressor(TRawRead raw) : Raw(std::move(raw)), In(InputBlock) {}

    // Returns 0 only for a count of 0 or at the end of the data: a Step that makes no output loops
    // again, and input that runs out inside a stream throws instead of returning 0.
    size_t Read(char* buffer, size_t count) override {
        if (Ended || count == 0) return 0;
        while (true) {
            // Refills only once the library has consumed every byte, so unread input is never
            // overwritten; a raw read of 0 marks the raw input as ended.
            if (Available == 0 && !RawEnded) {
                Available = Raw(In.data(), In.size());
                Next = In.data();
                RawEnded = Available == 0;
            }
            size_t made = 0;
            const bool streamEnd = Step(buffer, count, made);
            if (streamEnd) {
                // Another stream may follow (gzip and xz files may be concatenations).
                if (Available == 0 && !RawEnded) {
                    Available = Raw(In.data(), In.size());
                    Next = In.data();
                    RawEnded = Available == 0;
                }
                // With input still waiting after a stream's end, Restart starts a fresh decoder on
                // the bytes left; only when nothing is left does the reader end. Output made by
                // the finished stream is still returned in this call.
                if (Available == 0) {
                    Ended = true;
                } else {
                    Restart();
                }
            }
            if (made > 0 || Ended) return made;
            // Reached with no output and nothing left to feed, so later calls could make no
            // progress either.
            if (RawEnded && Available == 0)
                throw EInOutError("compressed data ends inside a stream");
        }
    }

  protected:
    // Decompresses from Next/Available into buffer; made: bytes written. True at a stream's end.
    virtual bool Step(char* buffer, size_t count, size_t& made) = 0;
    virtual void Restart() = 0;

    TRawRead Raw;
    std::vector<char> In;
    char* Next = nullptr;
    size_t Available = 0;
    bool RawEnded = false;
    bool Ended = false;
};

class TGzip : public TStreamDecompressor {
  public:
    explicit TGzip(TRawRead raw) : TStreamDecompressor(std::move(raw)) { Start(); }
    ~TGzip() override { inflateEnd(&Z); }

  private:
    void Start() {
        Z = z_stream{};
        // 15 + 32 asks zlib for its largest window with automatic detection of a zlib or gzip
        // header.
        if (inflateInit2(&Z, 15 + 32) != Z_OK) throw EInOutError("zlib cannot start");
    }
    void Restart() override {
        inflateEnd(&Z);
        Start();
    }
    bool Step(char* buffer, size_t count, size_t& made) override {
        Z.next_in = reinterpret_cast<Bytef*>(Next);
        Z.avail_in = static_cast<uInt>(Available);
        Z.next_out = reinterpret_cast<Bytef*>(buffer);
        Z.avail_out = static_cast<uInt>(count);
        const int result = inflate(&Z, Z_NO_FLUSH);
        made = count - Z.avail_out;
        Next = reinterpret_cast<char*>(Z.next_in);
        Available = Z.avail_in;
        if (result == Z_STREAM_END) return true;
        // Z_BUF_ERROR only means no progress was possible with the buffers given; Read then
        // refills and tries again.
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw EInOutError(std::string("gzip data is damaged: ") + (Z.msg ? Z.msg : "zlib"));
        return false;
    }
    z_stream Z{};
};

class TBzip2 : public TStreamDecompressor {
  public:
    explicit TBzip2(TRawRead raw) : TStreamDecompressor(std::move(raw)) { Start(); }
    ~TBzip2() override { BZ2_bzDecompressEnd(&B); }

  private:
    void Start() {
        B = bz_stream{};
        // The two zeros ask for no diagnostic output and for normal decoding rather than the
        // small-memory mode.
        if (BZ2_bzDecompressInit(&B, 0, 0) != BZ_OK) throw EInOutError("libbz2 cannot start");
    }
    void Restart() override {
        BZ2_bzDecompressEnd(&B);
        Start();
    }
    bool Step(char* buffer, size_t count, size_t& made) override {
        B.next_in = Next;
        B.avail_in = static_cast<unsigned>(Available);
        B.next_out = buffer;
        B.avail_out = static_cast<unsigned>(count);
        const int result = BZ2_bzDecompress(&B);
        made = count - B.avail_out;
        Next = B.next_in;
        Available = B.avail_in;
        if (result == BZ_STREAM_END) return true;
        if (result != BZ_OK) throw EInOutError("bzip2 data is damaged");
        return false;
    }
    bz_stream B{};
};

class TXz : public TStreamDecompressor {
  public:
    explicit TXz(TRawRead raw) : TStreamDecompressor(std::move(raw)) { Start(); }
    ~TXz() override { lzma_end(&L); }

  private:
    void Start() {
        L = LZMA_STREAM_INIT;
        // No memory limit, and LZMA_CONCATENATED makes the decoder read streams one after another;
        // with that flag liblzma reports the end only after LZMA_FINISH, which Step sends once the
        // raw input is used up.
        if (lzma_stream_decoder(&L, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK)
            throw EInOutError("liblzma cannot start");
    }
    void Restart() override {
        lzma_end(&L);
        Start();
    }
    bool Step(char* buffer, size_t count, size_t& made) override {
        L.next_in = reinterpret_cast<const uint8_t*>(Next);
        L.avail_in = Available;
        L.next_out = reinterpret_cast<uint8_t*>(buffer);
        L.avail_out = count;
        // At the end of the input the decoder is told so, to close the last stream.
        const lzma_ret result = lzma_code(&L, RawEnded && Available == 0 ? LZMA_FINISH : LZMA_RUN);
        made = count - L.avail_out;
        Next = const_cast<char*>(reinterpret_cast<const char*>(L.next_in));
        Available = L.avail_in;
        if (result == LZMA_STREAM_END) return true;
        if (result != LZMA_OK && result != LZMA_BUF_ERROR) throw EInOutError("xz data is damaged");
        return false;
    }
    lzma_stream L = LZMA_STREAM_INIT;
};

}  // namespace

// Matches each format's magic bytes at the start of head; a head shorter than a signature fails
// that test, so an empty head gives None.
TCompression CompressionOf(std::string_view head) {
    if (head.substr(0, 2) == "\x1F\x8B") return TCompression::Gzip;
    if (head.substr(0, 3) == "BZh") return TCompression::Bzip2;
    // The literal is split because the escape followed by 7 would be read as one longer hex
    // escape; the explicit length 6 keeps the final NUL byte in the signature.
    if (head.substr(0, 6) == std::string_view("\xFD"
                                              "7zXZ\0",
                                              6))
        return TCompression::Xz;
    return TCompression::None;
}

bool DecompressionAvailable() {
    return true;
}

// Returns null for None; each decompressor starts its library in its constructor, so a library
// that cannot start throws here.
std::unique_ptr<TDecompressor> TDecompressor::Make(TCompression kind, TRawRead raw) {
    switch (kind) {
        case TCompression::Gzip:
            return std::make_unique<TGzip>(std::move(raw));
        case TCompression::Bzip2:
            return std::make_unique<TBzip2>(std::move(raw));
        case TCompression::Xz:
            return std::make_unique<TXz>(std::move(raw));
        case TCompression::None:
            break;
    }
    return nullptr;
}
