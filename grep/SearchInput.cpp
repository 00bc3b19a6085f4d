// Reading an input once, with its first block kept for the binary decision.
#include "grep/SearchInput.h"

#include <algorithm>
#include <cstring>

#include "grep/TxtFile.h"
#include "grep/Utf8Source.h"
#include "platform/Files.h"

TSearchInput::TSearchInput(const std::string& fileName)
    : FileName(fileName), File(OpenSearchedFile(fileName)) {}

TSearchInput::~TSearchInput() = default;

std::string_view TSearchInput::Head() {
    if (!HeadRead) {
        HeadBytes.resize(HeadSize);
        HeadBytes.resize(File->BlockRead(HeadBytes.data(), HeadSize));
        HeadRead = true;
        EndSeen = HeadBytes.empty();
    }
    return HeadBytes;
}

size_t TSearchInput::BlockRead(void* buffer, size_t count) {
    if (Utf8) return Utf8->Read(static_cast<char*>(buffer), count);
    return RawRead(buffer, count);
}

void TSearchInput::DecodeUtf8(size_t keepLines) {
    // The decoder takes the head; it stays here for Head (the binary decision), passed over by
    // the raw reads.
    std::string head(Head());
    HeadTaken = HeadBytes.size();
    Utf8 = std::make_unique<TUtf8Source>(
        [this](char* buffer, size_t count) { return RawRead(buffer, count); }, std::move(head),
        keepLines);
}

std::optional<std::string_view> TSearchInput::OriginalLine(int64_t lineNo) const {
    if (!Utf8 || lineNo < 1) return std::nullopt;
    return Utf8->OriginalLine(static_cast<uint64_t>(lineNo));
}

size_t TSearchInput::RawRead(void* buffer, size_t count) {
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
    size_t n = File->BlockRead(buffer, count);
    EndSeen = n == 0;
    return n;
}

void TSearchInput::Close() {
    File->Close();
}

bool IsBinaryHead(std::string_view head) {
    return head.find('\0') != std::string_view::npos;
}
