// CP932 <-> UTF-8 through glibc's iconv.
#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/Exceptions.h"

namespace {

struct IconvCloser {
    void operator()(iconv_t* cd) const {
        iconv_close(*cd);
        delete cd;
    }
};

using IconvHandle = std::unique_ptr<iconv_t, IconvCloser>;

IconvHandle OpenConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw EConvertError(std::string("The character conversion from ") + from + " to " + to +
                            " is not available on this system");
    }
    return IconvHandle(new iconv_t(cd));
}

// Converts as much as iconv accepts; on a byte it refuses, calls onBad(offset) which returns
// the replacement to emit and how many input bytes to skip.
template <typename OnBad>
std::string Convert(iconv_t cd, const std::string& in, OnBad onBad) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (true) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (incomplete sequence at the end).
        auto [replacement, skip] = onBad(static_cast<size_t>(src - in.data()));
        out += replacement;
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (srcLeft == 0) break;
    }
    return out;
}

// One converter per direction and thread, opened on first use: tools convert every line they print.
iconv_t Converter(const char* to, const char* from) {
    thread_local IconvHandle toUtf8;
    thread_local IconvHandle toCp932;
    IconvHandle& handle = std::string(to) == "UTF-8" ? toUtf8 : toCp932;
    if (!handle) handle = OpenConverter(to, from);
    iconv(*handle, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return *handle;
}

}  // namespace

std::string Cp932ToUtf8(const std::string& cp932) {
    return Convert(Converter("UTF-8", "CP932"), cp932,
                   [](size_t) { return std::pair<std::string, size_t>("\xEF\xBF\xBD", 1); });
}

std::string Utf8ToCp932(const std::string& utf8) {
    return Convert(
        Converter("CP932", "UTF-8"), utf8, [&](size_t offset) -> std::pair<std::string, size_t> {
            throw EConvertError("the text has a character at byte " + std::to_string(offset + 1) +
                                " that the Japanese code page (CP932) cannot hold");
        });
}
