// Reading an input once, with its first block kept for the binary decision.
#include "grep/SearchInput.h"

#include <algorithm>
#include <cstring>

#include "grep/TxtFile.h"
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
