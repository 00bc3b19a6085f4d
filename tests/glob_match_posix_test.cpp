// The GLOB matcher of --include / --exclude / --exclude-dir against fnmatch(glob, name, 0) of the
// C library in the C locale, the matcher the common grep uses on Linux: the table of rules and
// corners, then random GLOBs and names. Part of glob_match_test on Linux (tests/CMakeLists.txt).
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/GlobMatch.h"
#include "tests/GlobCases.h"

namespace {

bool ReferenceMatches(const std::string& glob, const std::string& name) {
    return fnmatch(glob.c_str(), name.c_str(), 0) == 0;
}

class GlobMatchTest : public ::testing::Test {
  protected:
    // With POSIXLY_CORRECT set, fnmatch would take "[^" as a "^" in the set.
    void SetUp() override { unsetenv("POSIXLY_CORRECT"); }

    static void ExpectAsReference(const std::string& glob, const std::string& name) {
        EXPECT_EQ(GlobMatches(glob, name), ReferenceMatches(glob, name))
            << "GLOB \"" << glob << "\" name \"" << name << "\"";
    }
};

TEST_F(GlobMatchTest, RulesAndCorners) {
    for (const GlobCase& c : GlobRulesAndCorners()) {
        EXPECT_EQ(ReferenceMatches(c.Glob, c.Name), c.Matches) << c.Glob << " " << c.Name;
        ExpectAsReference(c.Glob, c.Name);
    }
}

// Random GLOBs: some built from well-formed pieces and tried on names made to fit them, some
// raw strings of the GLOB's special bytes (never closed sets, odd ranges, stray escapes).
class RandomGlobs {
  public:
    explicit RandomGlobs(unsigned seed) : Random(seed) {}

    std::string Name(size_t maxLength) {
        static const std::string bytes = "abc.-/[]\\!^ Z0\x83\xE4\xBC";
        return Pick(bytes, Below(maxLength + 1));
    }

    // A GLOB made from the name: each byte kept, escaped, turned into "?", a set or a range
    // that holds it (or not), and "*"s put in between.
    std::string GlobFor(const std::string& name) {
        std::string glob;
        for (unsigned char c : name) {
            if (Below(5) == 0) glob += '*';
            switch (Below(6)) {
                case 0:
                    glob += '?';
                    break;
                case 1:
                    glob += std::string("\\") + static_cast<char>(c);
                    break;
                case 2:
                    glob += SetHolding(c);
                    break;
                case 3:
                    glob += Set();
                    break;
                default:
                    glob += EscapedIfSpecial(c);
            }
        }
        if (Below(4) == 0) glob += '*';
        return glob;
    }

    // No classes, "[=c=]" or "[.c.]" here: where a set is cut off by the GLOB's end right after
    // one of them and the byte was found before, fnmatch reads past the end of the GLOB, and what
    // it answers is chance.
    std::string RawGlob() {
        static const std::string bytes = "ab*?[]!^-\\";
        return Pick(bytes, Below(9));
    }

    size_t Below(size_t bound) {
        return std::uniform_int_distribution<size_t>(0, bound - 1)(Random);
    }

  private:
    std::string Pick(const std::string& bytes, size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += bytes[Below(bytes.size())];
        return text;
    }

    static std::string EscapedIfSpecial(unsigned char c) {
        const std::string byte(1, static_cast<char>(c));
        return std::string("*?[\\").find(static_cast<char>(c)) == std::string::npos ? byte
                                                                                    : "\\" + byte;
    }

    // A set element for the byte: itself (escaped where it would mean something else), or a
    // range around it.
    std::string SetHolding(unsigned char c) {
        const std::string self =
            c == ']' || c == '\\' || c == '-' || c == '!' || c == '^' || c == '['
                ? "\\" + std::string(1, static_cast<char>(c))
                : std::string(1, static_cast<char>(c));
        if (Below(2) == 0 || c == 0xFF || c == ']' || c == '\\') return "[" + self + "]";
        const unsigned char low = static_cast<unsigned char>(c - Below(3));
        const unsigned char high = static_cast<unsigned char>(c + 1);
        return "[" + EscapedIfSpecial(low) + "-" + EscapedIfSpecial(high) + "]";
    }

    std::string Set() {
        static const std::vector<std::string> elements = {
            "a",         "b-d",  "\\]",       "-", "[:alpha:]", "[:digit:]",
            "[:punct:]", "\\\\", "\x80-\xFF", "Z", "[:space:]", "/",
        };
        std::string set = Below(3) == 0 ? (Below(2) == 0 ? "[!" : "[^") : "[";
        if (Below(6) == 0) set += ']';
        for (size_t count = 1 + Below(3); count > 0; --count)
            set += elements[Below(elements.size())];
        return set + "]";
    }

    std::mt19937 Random;
};

TEST_F(GlobMatchTest, RandomGlobsAsTheReference) {
    RandomGlobs random(20240611);
    size_t matches = 0;
    size_t tries = 0;
    for (int round = 0; round < 400; ++round) {
        const std::string name = random.Name(8);
        const std::string glob = round % 2 == 0 ? random.GlobFor(name) : random.RawGlob();
        // The GLOB as a name tells how it reads what does not hold together.
        for (const std::string& candidate : {name, random.Name(8), random.Name(3), glob}) {
            ExpectAsReference(glob, candidate);
            matches += ReferenceMatches(glob, candidate) ? 1 : 0;
            ++tries;
        }
    }
    // Both answers must be well represented, or the comparison says little.
    EXPECT_GT(matches, tries / 10);
    EXPECT_LT(matches, tries - tries / 10);
}

}  // namespace
