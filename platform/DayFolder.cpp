// The names of the day folder's temporary files, the same on every system (see DayFolder.h).
// Tested by day_folder_test.
#include "platform/DayFolder.h"

#include <random>

namespace {

constexpr size_t RandomLetters = 8;
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

std::string TDayFolder::TemporaryNameFor(const std::string& fileName) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name = "." + fileName + ".";
    for (size_t i = 0; i < RandomLetters; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

bool TDayFolder::IsTemporaryName(std::string_view name) {
    // "." + "SCD" + ... + ".dat" + "." + the random letters.
    if (name.size() < 1 + 3 + 4 + 1 + RandomLetters) return false;
    if (name.substr(0, 4) != ".SCD") return false;
    std::string_view tail = name.substr(name.size() - RandomLetters - 5);
    if (tail.substr(0, 5) != ".dat.") return false;
    return tail.substr(5).find_first_not_of(std::string_view(Letters, sizeof Letters - 1)) ==
           std::string_view::npos;
}
