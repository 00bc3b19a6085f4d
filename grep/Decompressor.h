// --search-zip: an input compressed with gzip, bzip2 or xz is read through Debian's zlib, libbz2
// or liblzma, decompressed block by block (memory stays at a block, whatever the file's size).
// The kind is told by the data's first bytes (the formats' magic numbers), so a misnamed file
// and standard input work too. The Windows build has no such libraries (Debian ships none for
// MinGW but zlib): there DecompressionAvailable is false and sjgrep refuses the option with a
// message (Decompressor.cpp / DecompressorUnavailable.cpp, chosen by CMake). Tested in
// tests/encodings_test.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

enum class TCompression { None, Gzip, Bzip2, Xz };

// The kind of compression whose magic number the bytes start with.
TCompression CompressionOf(std::string_view head);

// Whether this build can decompress.
bool DecompressionAvailable();

class TDecompressor {
  public:
    // Reads up to count bytes of the compressed input; 0 at its end.
    using TRawRead = std::function<size_t(char* buffer, size_t count)>;

    virtual ~TDecompressor() = default;
    // Up to count decompressed bytes; 0 at the end. Raises EInOutError for data that breaks the
    // format (or ends inside a stream).
    virtual size_t Read(char* buffer, size_t count) = 0;

    // The decompressor of the kind (not None), reading the compressed bytes through raw.
    static std::unique_ptr<TDecompressor> Make(TCompression kind, TRawRead raw);
};
