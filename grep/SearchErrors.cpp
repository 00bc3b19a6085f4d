// The opener of searched files; see SearchErrors.h.
#include "grep/SearchErrors.h"

#include "platform/Files.h"

std::unique_ptr<TByteFile> OpenSearchedFile(const std::string& fileName) {
    try {
        return std::make_unique<TByteFile>(fileName);
    } catch (const EInOutError& e) {
        throw EFileNotFound(e.Message(), e.ErrorCode);
    }
}
