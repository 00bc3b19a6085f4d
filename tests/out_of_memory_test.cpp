// A run that runs out of memory while it reads: its message - with how far it got - still comes
// out, whole, in Japanese (the window) and in English (scdconv under an English locale), and the
// folder is left as it was. The program's own allocator stands in for the system's limit: once
// armed it refuses every allocation that would take the memory in use past a cap, as
// `ulimit -v` would, so the message can only be made from the memory the run set aside. A program
// of its own, since it replaces the allocator of the whole program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <regex>
#include <string>

#include "conversion/ConversionRun.h"
#include "conversion/MessageLanguage.h"
#include "platform/Cp932.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace {

// Bytes handed out and not yet given back, and the cap while one is armed (0: none).
std::atomic<int64_t> BytesInUse{0};
std::atomic<int64_t> Cap{0};
std::atomic<int64_t> Refused{0};

// Each block starts with its size, so that the memory in use can be counted exactly.
constexpr size_t Header = alignof(std::max_align_t);

void* Allocate(size_t size) {
    int64_t cap = Cap.load();
    if (cap > 0 && BytesInUse.load() + static_cast<int64_t>(size) > cap) {
        ++Refused;
        return nullptr;
    }
    char* block = static_cast<char*>(std::malloc(size + Header));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    BytesInUse += static_cast<int64_t>(size);
    return block + Header;
}

void Free(void* pointer) {
    if (pointer == nullptr) return;
    char* block = static_cast<char*>(pointer) - Header;
    BytesInUse -= static_cast<int64_t>(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

// Arms the cap for the life of a scope: the memory in use now plus budget.
class TMemoryCap {
  public:
    explicit TMemoryCap(int64_t budget) { Cap = BytesInUse.load() + budget; }
    ~TMemoryCap() { Cap = 0; }
    TMemoryCap(const TMemoryCap&) = delete;
    TMemoryCap& operator=(const TMemoryCap&) = delete;
};

}  // namespace

void* operator new(size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer takes one): a block must be given back to
// the allocator that handed it out, and a sanitizer replaces every form it is not given.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Free(p);
}

namespace {

class OutOfMemoryTest : public TempDirTest {
  protected:
    void TearDown() override {
        runmsg::UseUserLanguage(false);
        TempDirTest::TearDown();
    }

    TGrep Grep{nullptr};
    TConvertedTexts Converted;
    FakeView View;
    TRecordConverter Converter{[] { return std::string("1996"); }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

// The numbers of a figure with thousands separators.
int64_t Number(const std::string& grouped) {
    std::string digits;
    for (char c : grouped)
        if (c != ',') digits += c;
    return std::stoll(digits);
}

TEST_F(OutOfMemoryTest, TheMessageComesOutWithItsFiguresInBothLanguages) {
    // 200,000 records of about 40 bytes: far more than the run may hold beside its reserve.
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/1996\tmeeting " +
                 std::to_string(i) + " with the team\r\n";
    WriteBytes("big.scd", bytes);
    WriteBytes("before.scd", "1/1/1996\tkept\r\n");
    ASSERT_EQ(Run.Run("before.scd", "1996").Result, RunResult::Converted);

    struct Row {
        const char* language;
        bool english;
        const char* pattern;  // UTF-8
    } rows[] = {
        {"Japanese", false,
         "メモリーが足りなくなったため、処理を続けられませんでした（読んだ行数: ([0-9,]+)、"
         "見つかった1996年のデータ: ([0-9,]+)件）。\n"
         "ほかのアプリケーションを終了してから、もう一度やり直してください。\n"
         "変換は最後まで終わっていません。日ファイルは一つも変更していません。"},
        {"English", true,
         "Memory ran out and the work could not go on \\(lines of the file read: ([0-9,]+), "
         "records of 1996 found: ([0-9,]+)\\)\\.\n"
         "Close other applications, then try again\\.\n"
         "The conversion did not finish\\. No day file has been changed\\."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        runmsg::UseUserLanguage(row.english);  // LC_ALL=C: the English of the source
        Refused = 0;
        RunOutcome outcome;
        {
            // The reserve (4 MiB) and a little more: the records outgrow it long before the end.
            TMemoryCap cap(5 << 20);
            outcome = Run.Run("big.scd", "1996");
        }
        EXPECT_GT(Refused.load(), 0);
        EXPECT_EQ(outcome.Result, RunResult::Failed);
        std::string message = Cp932ToUtf8(outcome.Message);
        std::smatch figures;
        ASSERT_TRUE(std::regex_match(message, figures, std::regex(row.pattern))) << message;
        // How far it got: part of the file, every line of it a record.
        int64_t lines = Number(figures[1]), records = Number(figures[2]);
        EXPECT_GT(records, 0);
        EXPECT_LT(lines, 200000);
        EXPECT_EQ(records, lines);
        EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "kept\r\n");
    }
}

}  // namespace
