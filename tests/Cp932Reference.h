// CP932 <-> UTF-8 as glibc's iconv does it, a call per text: the reference the committed table
// (platform/Cp932Table.inc) is checked against, code by code and on random texts, in
// tests/platform_test.cpp and tests/utf8_input_test.cpp. The library itself carries no iconv;
// only a glibc system has the reference (SJ_ICONV_REFERENCE is 1 there), and elsewhere the tests
// that need it are left out.
#pragma once

#include <string>

#if defined(__GLIBC__)
#define SJ_ICONV_REFERENCE 1

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>

// One iconv conversion, open for the test program's life.
class TIconv {
  public:
    TIconv(const char* to, const char* from) : Cd(iconv_open(to, from)) {
        if (Cd == reinterpret_cast<iconv_t>(-1))
            ADD_FAILURE() << "no iconv from " << from << " to " << to;
    }
    ~TIconv() {
        if (Cd != reinterpret_cast<iconv_t>(-1)) iconv_close(Cd);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;

    // Converts in; at a byte iconv refuses (or a sequence cut off by the end) appends what
    // onBad(offset) returns and skips that one byte, or stops there when it returns false.
    template <typename OnBad>
    std::string Convert(const std::string& in, OnBad onBad) const {
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[4096];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(Cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
            if (!onBad(static_cast<size_t>(src - in.data()), out)) break;
            ++src;
            --srcLeft;
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

  private:
    iconv_t Cd;
};

// CP932 to UTF-8, U+FFFD for each byte iconv refuses.
inline std::string Cp932ToUtf8ByIconv(const std::string& cp932) {
    static const TIconv toUtf8("UTF-8", "CP932");
    return toUtf8.Convert(cp932, [](size_t, std::string& out) {
        out += "\xEF\xBF\xBD";
        return true;
    });
}

// UTF-8 to CP932: the whole text, or where iconv stopped (Refused) and the text before it.
struct TIconvEncoded {
    std::string Cp932;
    bool Refused = false;
    size_t RefusedAt = 0;
};

inline TIconvEncoded Utf8ToCp932ByIconv(const std::string& utf8) {
    static const TIconv toCp932("CP932", "UTF-8");
    TIconvEncoded encoded;
    encoded.Cp932 = toCp932.Convert(utf8, [&](size_t offset, std::string&) {
        encoded.Refused = true;
        encoded.RefusedAt = offset;
        return false;
    });
    return encoded;
}

// The UTF-8 form of any code point below U+10000, surrogates too (which UTF-8 forbids): the
// bytes a file could hold for it.
inline std::string Utf8Bytes(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

#else
#define SJ_ICONV_REFERENCE 0
#endif
