// The Windows build's decompression: none (Debian ships no bzip2 or xz library for MinGW), so
// --search-zip is refused there; see Decompressor.h.
#include "grep/Decompressor.h"

TCompression CompressionOf(std::string_view head) {
    if (head.substr(0, 2) == "\x1F\x8B") return TCompression::Gzip;
    if (head.substr(0, 3) == "BZh") return TCompression::Bzip2;
    if (head.substr(0, 6) == std::string_view("\xFD"
                                              "7zXZ\0",
                                              6))
        return TCompression::Xz;
    return TCompression::None;
}

bool DecompressionAvailable() {
    return false;
}

std::unique_ptr<TDecompressor> TDecompressor::Make(TCompression, TRawRead) {
    return nullptr;
}
