// The GLOB matcher of --include / --exclude / --exclude-dir (see GlobMatch.h). Tested against
// fnmatch in tests/glob_match_test.cpp.
#include "cli/GlobMatch.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace {

// One step of a GLOB against one byte of a name, and where the GLOB goes on after it.
struct TStep {
    bool Matches;
    size_t Next;
};

// What one element of a bracket set says of the byte met.
enum class TVerdict {
    Hit,       // the byte is in it
    Miss,      // it is not
    Broken,    // the element cannot match anything (an unknown class, a range with no end)
    Cut,       // the GLOB ends inside the element (a "\" or "[." at the end): nothing matches
    Unclosed,  // the GLOB ended before the set was closed
};

struct TElement {
    TVerdict Verdict;
    size_t Next;
};

// A set element that stands for one byte (and so may begin or end a range).
struct TSetByte {
    unsigned char Value;
    size_t Next;
};

bool IsUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(unsigned char c) {
    return IsUpper(c) || IsLower(c);
}
bool IsAlnum(unsigned char c) {
    return IsAlpha(c) || IsDigit(c);
}
bool IsGraph(unsigned char c) {
    return c > ' ' && c < 0x7F;
}

// Whether the byte is in the named class of the C locale; nullopt for a name that is no class.
std::optional<bool> InClass(std::string_view name, unsigned char c) {
    using TTest = bool (*)(unsigned char);
    static const std::array<std::pair<std::string_view, TTest>, 12> classes = {{
        {"alnum", IsAlnum},
        {"alpha", IsAlpha},
        {"blank", [](unsigned char b) { return b == ' ' || b == '\t'; }},
        {"cntrl", [](unsigned char b) { return b < ' ' || b == 0x7F; }},
        {"digit", IsDigit},
        {"graph", IsGraph},
        {"lower", IsLower},
        {"print", [](unsigned char b) { return b == ' ' || IsGraph(b); }},
        {"punct", [](unsigned char b) { return IsGraph(b) && !IsAlnum(b); }},
        {"space", [](unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }},
        {"upper", IsUpper},
        {"xdigit",
         [](unsigned char b) {
             return IsDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F');
         }},
    }};
    for (const auto& [className, test] : classes) {
        if (className == name) return test(c);
    }
    return std::nullopt;
}

// The elements of one bracket set, read against the byte of the name it is to match.
class TBracketSet {
  public:
    TBracketSet(std::string_view glob, unsigned char byte) : Glob(glob), Byte(byte) {}

    // The element that begins at `at` (which is not the set's closing "]").
    TElement Read(size_t at) const {
        if (at >= Glob.size()) return {TVerdict::Unclosed, at};
        if (Glob[at] == '[') {
            if (const std::optional<TElement> element = ReadClass(at)) return *element;
            if (const std::optional<TElement> element = ReadEquivalent(at)) return *element;
        }
        const std::optional<TSetByte> first = ReadByte(at);
        if (!first) return NoByte(at);
        const size_t dash = first->Next;
        if (At(dash) != '-' || At(dash + 1) == ']') return Single(*first);
        if (dash + 1 >= Glob.size()) {
            // A "-" at the very end: the byte before it still counts, the range does not.
            if (first->Value == Byte) return Single(*first);
            return {TVerdict::Broken, Glob.size()};
        }
        const std::optional<TSetByte> last = ReadByte(dash + 1);
        if (!last) return NoByte(dash + 1);
        const bool inRange = first->Value <= Byte && Byte <= last->Value;
        return {inRange ? TVerdict::Hit : TVerdict::Miss, last->Next};
    }

  private:
    // The byte at a place, or 0 past the end (a GLOB holds no 0 byte).
    unsigned char At(size_t at) const {
        return at < Glob.size() ? static_cast<unsigned char>(Glob[at]) : 0;
    }

    TElement Single(TSetByte element) const {
        return {element.Value == Byte ? TVerdict::Hit : TVerdict::Miss, element.Next};
    }

    // "[:name:]" with a lower-case name (up to "y", as fnmatch reads them: no class name has a
    // "z"); nullopt when the "[" does not begin one (then it stands for itself).
    std::optional<TElement> ReadClass(size_t at) const {
        if (At(at + 1) != ':') return std::nullopt;
        size_t end = at + 2;
        while (At(end) >= 'a' && At(end) < 'z') ++end;
        if (At(end) != ':' || At(end + 1) != ']') return std::nullopt;
        const std::optional<bool> in = InClass(Glob.substr(at + 2, end - at - 2), Byte);
        if (!in) return TElement{TVerdict::Broken, end + 2};
        return TElement{*in ? TVerdict::Hit : TVerdict::Miss, end + 2};
    }

    // "[=c=]": the byte c (the C locale's only equivalent of c is c itself).
    std::optional<TElement> ReadEquivalent(size_t at) const {
        if (At(at + 1) != '=' || at + 2 >= Glob.size()) return std::nullopt;
        if (At(at + 3) != '=' || At(at + 4) != ']') return std::nullopt;
        return Single({At(at + 2), at + 5});
    }

    // A byte as it is, one after "\", or "[.c.]" (the collating element c); nullopt for a "\" at
    // the end or a collating element that is not one byte.
    std::optional<TSetByte> ReadByte(size_t at) const {
        if (At(at) == '\\') {
            if (at + 1 >= Glob.size()) return std::nullopt;
            return TSetByte{At(at + 1), at + 2};
        }
        if (At(at) == '[' && At(at + 1) == '.') {
            const size_t close = Glob.find(".]", at + 2);
            if (close != at + 3) return std::nullopt;
            return TSetByte{At(at + 2), close + 2};
        }
        return TSetByte{At(at), at + 1};
    }

    // Why ReadByte found no byte at `at`: a "\" or "[." that the GLOB's end cuts off, or a
    // collating element of more than one byte (which the C locale has none of).
    TElement NoByte(size_t at) const {
        if (At(at) == '\\') return {TVerdict::Cut, Glob.size()};
        const size_t close = Glob.find(".]", at + 2);
        if (close == std::string_view::npos) return {TVerdict::Cut, Glob.size()};
        return {TVerdict::Broken, close + 2};
    }

    std::string_view Glob;
    unsigned char Byte;
};

// The bracket set that opens at `open` against one byte. The first element that says anything
// decides; the rest is only read to find the set's end.
TStep MatchBracket(std::string_view glob, size_t open, unsigned char byte) {
    size_t at = open + 1;
    const bool negated = at < glob.size() && (glob[at] == '!' || glob[at] == '^');
    if (negated) ++at;
    const TBracketSet set(glob, byte);
    bool hit = false;
    for (bool first = true;; first = false) {
        if (!first && at < glob.size() && glob[at] == ']') return {hit != negated, at + 1};
        const TElement element = set.Read(at);
        // Never closed: the "[" stands for itself.
        if (element.Verdict == TVerdict::Unclosed) return {byte == '[', open + 1};
        if (element.Verdict == TVerdict::Cut) return {false, element.Next};
        if (!hit && element.Verdict == TVerdict::Broken) return {false, element.Next};
        hit = hit || element.Verdict == TVerdict::Hit;
        at = element.Next;
    }
}

// The GLOB's step at `at` (not a "*") against one byte of the name.
TStep MatchStep(std::string_view glob, size_t at, unsigned char byte) {
    switch (glob[at]) {
        case '?':
            return {true, at + 1};
        case '\\':
            if (at + 1 >= glob.size()) return {false, at + 1};  // a "\" at the end: no match
            return {static_cast<unsigned char>(glob[at + 1]) == byte, at + 2};
        case '[':
            return MatchBracket(glob, at, byte);
        default:
            return {static_cast<unsigned char>(glob[at]) == byte, at + 1};
    }
}

}  // namespace

// Every step but "*" takes one byte, so on a mismatch only the last "*" need take one more byte
// and the rest be tried again: time bounded by the product of the lengths.
bool GlobMatches(std::string_view glob, std::string_view name) {
    constexpr size_t NoStar = std::string_view::npos;
    size_t g = 0;
    size_t n = 0;
    size_t afterStar = NoStar;
    size_t starName = 0;
    while (n < name.size()) {
        if (g < glob.size() && glob[g] == '*') {
            afterStar = ++g;
            starName = n;
            continue;
        }
        if (g < glob.size()) {
            const TStep step = MatchStep(glob, g, static_cast<unsigned char>(name[n]));
            if (step.Matches) {
                g = step.Next;
                ++n;
                continue;
            }
        }
        if (afterStar == NoStar) return false;
        g = afterStar;
        n = ++starName;
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}
