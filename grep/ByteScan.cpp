// Byte loops of the fast search; see ByteScan.h. Every AVX2 routine has a plain twin that
// gives the same result, used when the processor lacks AVX2 and for the ends of ranges.
#include "grep/ByteScan.h"

#include <algorithm>
#include <cstring>

#include "platform/ByteSearch.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Set only on x86-64, where the AVX2 routines below can be compiled; elsewhere the macro stays
// undefined, so each #if drops them and only the plain loops remain.
#define SJ_HAVE_AVX2_PATH 1
#endif

namespace ByteScan {

namespace {

using Byte = unsigned char;

inline Byte At(const char* p) {
    return static_cast<Byte>(*p);
}

#if SJ_HAVE_AVX2_PATH
// Asked once, at static initialisation; every entry point below tests this flag before calling an
// AVX2 routine, so a processor without AVX2 never runs code built for it.
const bool UseAvx2 = __builtin_cpu_supports("avx2");
// Lets single functions use AVX2 and the bit instructions (population count, trailing and leading
// zero counts) without building the whole file for AVX2.
#define SJ_AVX2 __attribute__((target("avx2,popcnt,bmi,lzcnt")))

// An unaligned load of 32 bytes; each caller keeps all 32 before end by its loop bound.
SJ_AVX2 inline __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// One bit per byte lane, taken from the lane's top bit: bit i stands for the byte at offset i,
// which the ctz and clz arithmetic below relies on.
SJ_AVX2 inline uint32_t Mask(__m256i v) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(v));
}
#else
constexpr bool UseAvx2 = false;
#endif

// An LF always counts, and a CR only when no LF follows it inside the range, so a CR LF counts
// once; a CR at the very end counts as lone, which is why a range must not split a CR LF. Example:
// the bytes a, CR, LF, b, CR give 2.
uint64_t CountLineEndsPlain(const char* p, const char* end) {
    uint64_t count = 0;
    for (; p < end; ++p) {
        if (*p == '\n') {
            ++count;
        } else if (*p == '\r' && (p + 1 == end || p[1] != '\n')) {
            ++count;  // a CR LF counts at its LF
        }
    }
    return count;
}

#if SJ_HAVE_AVX2_PATH
// The strict > 32 keeps p + 32, read through Load(p + 1), inside the range, so the last 1 to 32
// bytes go to the plain loop. A CR in lane 31 meets the first byte of the next round through that
// shifted load, so a CR LF split across two rounds still counts once, at its LF.
SJ_AVX2 uint64_t CountLineEndsAvx2(const char* p, const char* end) {
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    uint64_t count = 0;
    // Each round also reads the byte after its 32, to tell a CR LF from a lone CR.
    while (end - p > 32) {
        uint32_t lfs = Mask(_mm256_cmpeq_epi8(Load(p), lf));
        uint32_t crs = Mask(_mm256_cmpeq_epi8(Load(p), cr));
        uint32_t nextLfs = Mask(_mm256_cmpeq_epi8(Load(p + 1), lf));
        count +=
            static_cast<uint64_t>(__builtin_popcount(lfs) + __builtin_popcount(crs & ~nextLfs));
        p += 32;
    }
    return count + CountLineEndsPlain(p, end);
}

SJ_AVX2 const char* FindLineEndAvx2(const char* p, const char* end) {
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    // The ctz of the LF-or-CR mask gives the first line end among the 32 bytes; a tail under 32
    // bytes is scanned plainly.
    while (end - p >= 32) {
        __m256i v = Load(p);
        uint32_t m = Mask(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)));
        if (m != 0) return p + __builtin_ctz(m);
        p += 32;
    }
    for (; p < end; ++p) {
        if (IsLineEnd(At(p))) return p;
    }
    return end;
}

// A byte is 0x80 or above exactly when its sign bit is set, so the movemask of the raw load is
// already the answer and no compare is needed.
SJ_AVX2 const char* FindNonAsciiAvx2(const char* p, const char* end) {
    while (end - p >= 32) {
        uint32_t m = Mask(Load(p));  // the high bit of every byte
        if (m != 0) return p + __builtin_ctz(m);
        p += 32;
    }
    for (; p < end; ++p) {
        if (At(p) >= 0x80) return p;
    }
    return end;
}

// Line ends are counted only over rounds that are wholly ASCII; at the first round holding a
// non-ASCII byte the loop stops, FindNonAsciiAvx2 finds that byte, and the plain count covers only
// the bytes before it, so line ends at or after the returned byte are never added.
SJ_AVX2 const char* FindNonAsciiCountingAvx2(const char* p, const char* end, uint64_t& lineEnds) {
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    while (end - p > 32) {
        const __m256i v = Load(p);
        if (Mask(v) != 0) break;  // a non-ASCII byte among these 32
        uint32_t lfs = Mask(_mm256_cmpeq_epi8(v, lf));
        uint32_t crs = Mask(_mm256_cmpeq_epi8(v, cr));
        uint32_t nextLfs = Mask(_mm256_cmpeq_epi8(Load(p + 1), lf));
        lineEnds +=
            static_cast<uint64_t>(__builtin_popcount(lfs) + __builtin_popcount(crs & ~nextLfs));
        p += 32;
    }
    const char* stop = FindNonAsciiAvx2(p, end);
    lineEnds += CountLineEndsPlain(p, stop);
    return stop;
}

// Scans backwards in 32-byte blocks that end at p; 31 - clz(m) is the highest set lane, the last
// line end in the block. Example: a mask with only bit 5 set gives p - 32 + 5.
SJ_AVX2 const char* FindLastLineEndAvx2(const char* begin, const char* p) {
    const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
    while (p - begin >= 32) {
        __m256i v = Load(p - 32);
        uint32_t m = Mask(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)));
        if (m != 0) return p - 32 + (31 - __builtin_clz(m));
        p -= 32;
    }
    while (p > begin) {
        --p;
        if (IsLineEnd(At(p))) return p;
    }
    return nullptr;
}
#endif

}  // namespace

// Each public function below uses its AVX2 twin when the flag allows it, with the same result as
// the plain loop that follows.
uint64_t CountLineEnds(const char* begin, const char* end) {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return CountLineEndsAvx2(begin, end);
#endif
    return CountLineEndsPlain(begin, end);
}

const char* FindLineEnd(const char* begin, const char* end) {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindLineEndAvx2(begin, end);
#endif
    for (const char* p = begin; p < end; ++p) {
        if (IsLineEnd(At(p))) return p;
    }
    return end;
}

const char* FindNonAscii(const char* begin, const char* end) {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindNonAsciiAvx2(begin, end);
#endif
    for (const char* p = begin; p < end; ++p) {
        if (At(p) >= 0x80) return p;
    }
    return end;
}

const char* FindNonAscii(const char* begin, const char* end, uint64_t& lineEnds) {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindNonAsciiCountingAvx2(begin, end, lineEnds);
#endif
    const char* stop = FindNonAscii(begin, end);
    lineEnds += CountLineEndsPlain(begin, stop);
    return stop;
}

const char* FindLastLineEnd(const char* begin, const char* end) {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindLastLineEndAvx2(begin, end);
#endif
    for (const char* p = end; p > begin;) {
        --p;
        if (IsLineEnd(At(p))) return p;
    }
    return nullptr;
}

// When p sits right after a line end, that end is the last one before p and p itself is returned.
// With a CR LF the LF is found last, so the start lands after the LF.
const char* FindLineStart(const char* floor, const char* p) {
    const char* lineEnd = FindLastLineEnd(floor, p);
    return lineEnd != nullptr ? lineEnd + 1 : floor;
}

// Example: with two lead-range bytes right before p, q moves back two, an even count, so p starts
// a character; with one such byte the count is odd and p is that lead's second byte.
bool IsCharStart(const char* floor, const char* p) {
    const char* q = p;
    while (q > floor && IsLead(At(q - 1))) --q;
    return (p - q) % 2 == 0;
}

// Sets the plain bit used by Has and the fallback loops, then the shuffle entry: the low nibble
// picks the entry, bits 4 to 6 pick the bit, and the top bit picks the table. The entry is copied
// into the upper 16 bytes because the 256-bit shuffle looks up each 128-bit half in its own 16
// entries. Example: 0x82 sets bit 0 of HighTable[2] and of HighTable[18].
void TByteSet::Add(unsigned char b) {
    Bits[b >> 3] |= static_cast<uint8_t>(1u << (b & 7));
    std::array<uint8_t, 32>& table = b < 0x80 ? LowTable : HighTable;
    table[b & 15] |= static_cast<uint8_t>(1u << ((b >> 4) & 7));
    table[16 + (b & 15)] = table[b & 15];
}

#if SJ_HAVE_AVX2_PATH
namespace {

// The table shuffle: the low nibble of a byte picks a table entry whose bit h says whether the
// byte with high nibble h (0..7 in the first table, 8..15 in the second) is in the set. Gives
// 0xFF in each byte of v that is in the set.
struct TSetTables {
    __m256i Low, High;
};

SJ_AVX2 inline TSetTables Tables(const std::array<uint8_t, 32>& low,
                                 const std::array<uint8_t, 32>& high) {
    return TSetTables{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(low.data())),
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high.data()))};
}

// The shuffle zeroes a lane whose index byte has its top bit set, so the low table gives zero for
// bytes 0x80 and up; flipping that bit before the high-table lookup does the same for bytes below
// 0x80, so the OR holds each byte's entry from its own table. The 16-bit shift masked by 7 takes
// bits 4 to 6 of each byte, which bitOf turns into the one bit to test.
SJ_AVX2 inline __m256i InSet(const TSetTables& tables, __m256i v) {
    const __m256i bitOf =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    __m256i entries = _mm256_or_si256(
        _mm256_shuffle_epi8(tables.Low, v),
        _mm256_shuffle_epi8(tables.High, _mm256_xor_si256(v, _mm256_set1_epi8(-128))));
    __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(7));
    __m256i hit = _mm256_and_si256(entries, _mm256_shuffle_epi8(bitOf, high));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

// The plain bits serve the tail under 32 bytes, which the vector cannot load without reading past
// end.
SJ_AVX2 const char* FindInSetAvx2(const TSetTables& tables, const std::array<uint8_t, 32>& bits,
                                  const char* p, const char* end) {
    while (end - p >= 32) {
        uint32_t m = Mask(InSet(tables, Load(p)));
        if (m != 0) return p + __builtin_ctz(m);
        p += 32;
    }
    for (; p < end; ++p) {
        Byte b = At(p);
        if ((bits[b >> 3] >> (b & 7)) & 1) return p;
    }
    return end;
}

}  // namespace
#endif

const char* TByteSet::Find(const char* begin, const char* end) const {
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindInSetAvx2(Tables(LowTable, HighTable), Bits, begin, end);
#endif
    for (const char* p = begin; p < end; ++p) {
        if (Has(At(p))) return p;
    }
    return end;
}

#if SJ_HAVE_AVX2_PATH
namespace {

// The places among the 32 bytes at p (which has a 33rd byte after it).
SJ_AVX2 uint32_t CharStartPlacesAvx2(const TCharStarts& starts, const char* p) {
    auto tables = [](const TByteSet& set) { return Tables(set.LowTable, set.HighTable); };
    // Lane i tests the byte at p + i against Singles, Leads and Always, and through next tests the
    // byte after it against SingleNexts and Trails, so bit i equals TCharStarts::At for p + i. The
    // next load reaches p + 32.
    const __m256i v = Load(p), next = Load(p + 1);
    __m256i hits = _mm256_or_si256(
        _mm256_and_si256(InSet(tables(starts.Singles), v), InSet(tables(starts.SingleNexts), next)),
        _mm256_and_si256(InSet(tables(starts.Leads), v), InSet(tables(starts.Trails), next)));
    return Mask(_mm256_or_si256(hits, InSet(tables(starts.Always), v)));
}

}  // namespace
#endif

// The last byte of a range has no byte after it, so Singles or Leads alone are enough there.
bool TCharStarts::At(const char* p, const char* end) const {
    Byte b = ByteScan::At(p);
    if (Always.Has(b)) return true;
    bool last = p + 1 == end;
    if (Singles.Has(b) && (last || SingleNexts.Has(ByteScan::At(p + 1)))) return true;
    return Leads.Has(b) && (last || Trails.Has(ByteScan::At(p + 1)));
}

const char* TCharStartWalker::Next(const char* p) {
    // Answers from the cached chunk when p falls inside it: the places before p are masked off and
    // the lowest one left is taken; with none left, the walk resumes just past the chunk, so no 32
    // bytes are tested twice. Example: places at bits 3 and 20 with p at Chunk + 4 give Chunk +
    // 20.
    if (Chunk != nullptr && p >= Chunk && p < Chunk + 32) {
        uint32_t rest = Places & (~uint32_t{0} << (p - Chunk));
        if (rest != 0) return Chunk + __builtin_ctz(rest);
        p = Chunk + 32;
    }
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) {
        // More than 32 bytes must remain, because CharStartPlacesAvx2 reads a 33rd; Chunk and
        // Places stay set when a place is returned, for the next call.
        while (End - p > 32) {
            Chunk = p;
            Places = CharStartPlacesAvx2(Starts, p);
            if (Places != 0) return p + __builtin_ctz(Places);
            p += 32;
        }
    }
#endif
    // The last 32 bytes or fewer, and every byte on a processor without AVX2, go through
    // TCharStarts::At one by one.
    for (; p < End; ++p) {
        if (Starts.At(p, End)) return p;
    }
    return End;
}

// Example: for the needle a, b, 0x82 the weights are 0.0105, 0.0055 and 0.0825, so First is 1 and
// Second is 0. The strict < keeps the earliest of equal bytes for First; Second starts at an
// offset other than First unless the needle has one byte, and Find then uses memchr instead.
TLiteralFinder::TLiteralFinder(std::string needle) : Text(std::move(needle)) {
    // The rarest byte, then the rarest of the others; among bytes alike the one farthest away
    // (bytes far apart go together less often than neighbours).
    auto frequency = [&](size_t i) { return ByteFrequency(At(&Text[i])); };
    for (size_t i = 1; i < Text.size(); ++i) {
        if (frequency(i) < frequency(First)) First = i;
    }
    auto distance = [&](size_t i) { return i > First ? i - First : First - i; };
    Second = First == 0 && Text.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (i == First) continue;
        if (frequency(i) < frequency(Second) ||
            (frequency(i) == frequency(Second) && distance(i) > distance(Second)))
            Second = i;
    }
}

#if SJ_HAVE_AVX2_PATH
namespace {

// Each round compares the two chosen bytes at 32 consecutive start positions at once, then checks
// the candidates with memcmp from the lowest lane up, clearing one bit each time, so the earliest
// match wins. With a 5-byte needle the vector loop runs while at least 36 bytes remain.
SJ_AVX2 const char* FindPairAvx2(const std::string& text, size_t first, size_t second,
                                 const char* p, const char* end) {
    const size_t n = text.size();
    const __m256i a = _mm256_set1_epi8(text[first]), b = _mm256_set1_epi8(text[second]);
    // 32 starting positions per round, each with room for the whole needle before end.
    while (end - p >= static_cast<ptrdiff_t>(n + 31)) {
        uint32_t m = Mask(_mm256_and_si256(_mm256_cmpeq_epi8(Load(p + first), a),
                                           _mm256_cmpeq_epi8(Load(p + second), b)));
        while (m != 0) {
            const char* candidate = p + __builtin_ctz(m);
            if (std::memcmp(candidate, text.data(), n) == 0) return candidate;
            m &= m - 1;
        }
        p += 32;
    }
    for (; end - p >= static_cast<ptrdiff_t>(n); ++p) {
        if (p[first] == text[first] && std::memcmp(p, text.data(), n) == 0) return p;
    }
    return end;
}

}  // namespace
#endif

// An empty needle matches at begin, a range shorter than the needle holds no occurrence, and a
// one-byte needle goes to memchr; a miss from either of the searches after that comes back as end.
const char* TLiteralFinder::Find(const char* begin, const char* end) const {
    if (Text.empty()) return begin;
    if (end - begin < static_cast<ptrdiff_t>(Text.size())) return end;
    if (Text.size() == 1) {
        const void* hit = std::memchr(begin, Text[0], static_cast<size_t>(end - begin));
        return hit != nullptr ? static_cast<const char*>(hit) : end;
    }
#if SJ_HAVE_AVX2_PATH
    if (UseAvx2) return FindPairAvx2(Text, First, Second, begin, end);
#endif
    const char* hit = FindBytes(begin, static_cast<size_t>(end - begin), Text.data(), Text.size());
    return hit != nullptr ? hit : end;
}

double ByteFrequency(unsigned char b) {
    // Every byte from 0x40 to 0xFC also serves as the second byte of two-byte characters.
    double trail = (b >= 0x40 && b <= 0xFC && b != 0x7F) ? 0.0025 : 0.0;
    if (b == '\n' || b == '\r') return 0.01;
    if (b == ' ') return 0.03;
    if (b == '\t') return 0.005;
    if (b < 0x20 || b == 0x7F) return 0.00001;
    if (b >= '0' && b <= '9') return 0.006;
    // For b equal to 0, strchr would also match the string's terminating NUL, which the b != 0
    // test excludes.
    if (std::strchr("etaoinsr", b) != nullptr && b != 0) return 0.008 + trail;
    if (b >= 'a' && b <= 'z') return 0.003 + trail;
    if (b >= 'A' && b <= 'Z') return 0.001 + trail;
    if (std::strchr("/:.,-", b) != nullptr && b != 0) return 0.003 + trail;
    if (b < 0x80) return 0.001 + trail;
    if (b == 0x81 || b == 0x83) return 0.03 + trail;  // punctuation, katakana
    if (b == 0x82) return 0.08 + trail;               // hiragana, full-width letters and digits
    if (b >= 0x88 && b <= 0x9F) return 0.01 + trail;  // the common kanji
    if (b >= 0xE0 && b <= 0xEA) return 0.003 + trail;
    return 0.0002 + trail;  // rare leads, half-width katakana, bytes that begin nothing
}

// Example: "ab" gives 0.0105 * 4 * 0.0055 * 4 / 4, that is 0.0105 * 0.0055 * 4, because the final
// division leaves the first byte at its plain share. An empty literal gives 1.0, a search that
// stops at every position.
double LiteralFrequency(const std::string& literal) {
    // Neighbouring bytes of text go together far more often than chance (the bytes of one
    // character, of one word): each byte after the first counts four times its share.
    double f = 1.0;
    for (char c : literal) f *= ByteFrequency(static_cast<Byte>(c)) * 4;
    return literal.empty() ? 1.0 : f / 4;
}

}  // namespace ByteScan
