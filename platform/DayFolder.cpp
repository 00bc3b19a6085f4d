// What the day folder does alike on every system: the names of its temporary files and the
// comparison of a day file with a run's content (see DayFolder.h). Tested by day_folder_test.
#include "platform/DayFolder.h"

#include <algorithm>
#include <cstring>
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

void TPiecesComparer::SkipEndedPieces() {
    while (Piece < Pieces.size() && At == Pieces[Piece].size()) {
        ++Piece;
        At = 0;
    }
}

bool TPiecesComparer::Take(const char* data, size_t size) {
    for (size_t i = 0; i < size;) {
        SkipEndedPieces();
        if (Piece == Pieces.size()) return false;  // the file is longer
        size_t run = std::min(size - i, Pieces[Piece].size() - At);
        if (std::memcmp(data + i, Pieces[Piece].data() + At, run) != 0) return false;
        i += run;
        At += run;
    }
    return true;
}

bool TPiecesComparer::Whole() {
    SkipEndedPieces();
    return Piece == Pieces.size();
}
