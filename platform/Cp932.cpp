// CP932 <-> UTF-8 through glibc's iconv; CP932 to UTF-8, which the tools do for every line they
// print, through a table of iconv's answers.
#include "platform/Cp932.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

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

// The UTF-8 of every code that iconv decodes: for each byte alone and each byte pair, up to
// three bytes (little end first) and their count in the top byte; 0 when iconv refuses it.
// Conversion then goes as iconv goes: a pair when the first byte starts one that decodes, else
// the byte alone, else U+FFFD for that one byte.
class TUtf8Table {
  public:
    TUtf8Table() {
        IconvHandle handle = OpenConverter("UTF-8", "CP932");
        iconv_t cd = *handle;
        std::array<uint32_t, 256> row;
        for (int first = 0; first < 256; ++first) {
            char one[1] = {static_cast<char>(first)};
            Singles[static_cast<size_t>(first)] = Decode(cd, one, 1);
            // Only bytes that do not stand alone can begin a pair.
            if (Singles[static_cast<size_t>(first)] != 0) continue;
            bool any = false;
            for (int second = 0; second < 256; ++second) {
                char two[2] = {static_cast<char>(first), static_cast<char>(second)};
                row[static_cast<size_t>(second)] = Decode(cd, two, 2);
                any = any || row[static_cast<size_t>(second)] != 0;
            }
            if (!any) continue;
            PairRow[static_cast<size_t>(first)] = static_cast<uint32_t>(Pairs.size());
            Pairs.insert(Pairs.end(), row.begin(), row.end());
        }
        AsciiAsIs = true;
        for (uint32_t b = 0; b < 0x80; ++b) {
            if (Singles[b] != (1u << 24 | b)) AsciiAsIs = false;
        }
    }

    // Appends the UTF-8 of [p, end) to out, which has room for three bytes per input byte and
    // one more; returns the new end of out.
    char* Convert(const unsigned char* p, const unsigned char* end, char* out) const {
        while (p < end) {
            unsigned char b = *p;
            if (b < 0x80 && AsciiAsIs) {
                *out++ = static_cast<char>(b);
                ++p;
                continue;
            }
            uint32_t entry = 0;
            if (PairRow[b] != NoRow && p + 1 < end) entry = Pairs[PairRow[b] + p[1]];
            if (entry != 0) {
                p += 2;
            } else {
                entry = Singles[b] != 0 ? Singles[b] : Replacement;
                p += 1;
            }
            const uint32_t bytes = entry & 0xFFFFFF;
            std::memcpy(out, &bytes, 4);  // little-endian: the first byte first
            out += entry >> 24;
        }
        return out;
    }

  private:
    static uint32_t Decode(iconv_t cd, char* in, size_t length) {
        char utf8[8];
        char* src = in;
        char* dst = utf8;
        size_t srcLeft = length, dstLeft = sizeof utf8;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0)
            return 0;
        size_t count = static_cast<size_t>(dst - utf8);
        if (count == 0 || count > 3) return 0;
        uint32_t entry = static_cast<uint32_t>(count) << 24;
        for (size_t i = 0; i < count; ++i)
            entry |= static_cast<uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
        return entry;
    }

    static constexpr uint32_t Replacement = 3u << 24 | 0xBDBFEF;  // U+FFFD
    std::array<uint32_t, 256> Singles{};
    static constexpr uint32_t NoRow = UINT32_MAX;
    std::array<uint32_t, 256> PairRow = Rows();  // where a first byte's 256 pairs begin
    std::vector<uint32_t> Pairs;
    static std::array<uint32_t, 256> Rows() {
        std::array<uint32_t, 256> rows;
        rows.fill(NoRow);
        return rows;
    }
    bool AsciiAsIs = false;
};

const TUtf8Table& Utf8Table() {
    static const TUtf8Table table;
    return table;
}

}  // namespace

void AppendCp932AsUtf8(std::string& out, std::string_view cp932) {
    const size_t start = out.size();
    out.resize(start + cp932.size() * 3 + 1);
    const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
    char* end = Utf8Table().Convert(in, in + cp932.size(), out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
}

std::string Cp932ToUtf8(const std::string& cp932) {
    std::string out;
    AppendCp932AsUtf8(out, cp932);
    return out;
}

std::string Cp932ToUtf8ByIconv(const std::string& cp932) {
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
