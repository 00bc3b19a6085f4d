// strerror in the locale's encoding, converted to UTF-8 or CP932 (POSIX).
#include "platform/SystemErrors.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace {

// The untranslated text of the C locale (ASCII).
std::string EnglishText(int errorCode) {
    // A private C locale gives the untranslated text without changing the process's locale; if it
    // cannot be made, a numbered message is returned instead.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0)) return "error " + std::to_string(errorCode);
    std::string english = strerror_l(errorCode, c);
    freelocale(c);
    return english;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

struct IconvCloser {
    void operator()(iconv_t* cd) const {
        iconv_close(*cd);
        delete cd;
    }
};

// The text from the codeset to UTF-8; false when iconv cannot do it whole.
bool ToUtf8(const std::string& text, const char* codeset, std::string& out) {
    iconv_t handle = iconv_open("UTF-8", codeset);
    if (handle == reinterpret_cast<iconv_t>(-1)) return false;
    // The owner closes the iconv descriptor and frees its heap copy on every return path.
    std::unique_ptr<iconv_t, IconvCloser> cd(new iconv_t(handle));
    // There is room for four output bytes per input byte; if that runs out, iconv fails and the
    // caller falls back.
    std::string buffer(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = buffer.data();
    size_t outLeft = buffer.size();
    // A conversion error or any input left unconverted counts as failure, so partial text is never
    // returned.
    if (iconv(*cd, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    buffer.resize(buffer.size() - outLeft);
    out = std::move(buffer);
    return true;
}

}  // namespace

std::string SystemErrorUtf8(int errorCode) {
    std::string text = std::strerror(errorCode);
    if (IsAscii(text)) return text;
    std::string utf8;
    // Non-ASCII text is taken to be in the locale's codeset.
    if (ToUtf8(text, nl_langinfo(CODESET), utf8)) return utf8;
    return EnglishText(errorCode);
}

std::string SystemErrorCp932(int errorCode) {
    try {
        // Characters with no CP932 form make the conversion throw; the English text, which is
        // ASCII, is returned then.
        return Utf8ToCp932(SystemErrorUtf8(errorCode));
    } catch (const EConvertError&) {
        return EnglishText(errorCode);
    }
}

int CommonErrorNumber(int errorCode) {
    // A quota error is reported as ENOSPC, so both read as a full disk.
    return errorCode == EDQUOT ? ENOSPC : errorCode;
}
