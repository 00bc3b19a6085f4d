// Fuzz target: the conversion of one record line into its day file.
//
// Input: the line (CP932 bytes; CR, LF and NUL, which a line the reader hands out never holds,
// are dropped). The year is 1996 and the current directory is a scratch directory.
// Properties: taking the line raises nothing but EBadRecordDate (nothing kept), and writing the
// days nothing but EDayFileError; a line left aside (another year, ...) is only counted; a record
// that is kept is the line after its first TAB, and becomes, with CR LF, the whole content of the
// one file "1996/SCD1996MMDD.dat" (beside the run's hidden record), MM and DD a month and a day of
// 1996 as two digits each; the current directory is the same afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/ConversionView.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/FolderTransaction.h"
#include "conversion/RecordConverter.h"
#include "conversion/WritePolicy.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"

namespace {

class NoView : public IConversionView {
  public:
    void SetStatusText(std::string_view) override {}
    void ClearStatus() override {}
    void SetProgressRange(int64_t) override {}
    void SetProgressPosition(int64_t) override {}
};

// The files below dir, but for the hidden ones a run keeps for itself (its lock, its record for
// --undo): names that start with a dot, and all below them.
std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(dir);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string().starts_with(".")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(it->path());
    }
    return files;
}

std::string Content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "SCD1996" + a month and a day of 1996, two digits each, + ".dat".
bool IsDayFileName(const std::string& name) {
    if (name.size() != 15 || name.compare(0, 7, "SCD1996") != 0 || name.compare(11, 4, ".dat"))
        return false;
    for (size_t i = 7; i < 11; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    int month = std::stoi(name.substr(7, 2)), day = std::stoi(name.substr(9, 2));
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // 1996: leap
    return month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c != '\r' && c != '\n' && c != '\0') line += c;
    }
    const std::filesystem::path dir = ScratchDir() / "run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string before = GetCurrentDir();
    FUZZ_CHECK(SetCurrentDir(dir.string()));

    TConvertedTexts converted;
    NoView view;
    {
        TRecordConverter converter([] { return std::string("1996"); }, converted, view);
        converter.BeginRun();
        RE_LineInfo_t info;
        info.Line = line;
        info.LineNo = 1;
        bool badDate = false;
        try {
            converter.Grep1Match(info);
            if (!converted.empty()) {
                TDayFolder folder("1996");
                DayFileCounts counts;
                TFolderTransaction transaction(folder);
                FUZZ_CHECK(PrepareDayFiles(transaction, folder, converted, "1996",
                                           WritePolicy::Replace, counts, [] { return false; }));
                transaction.Commit();
            }
        } catch (const EBadRecordDate&) {
            badDate = true;
        }
        FUZZ_CHECK(GetCurrentDir() == dir.string());
        FUZZ_CHECK(SetCurrentDir(before));
        // A line left for a reason (another year, a date written year first, ...) is only
        // counted; one without a TAB is converted all the same (its date, without its text).
        const TUntakenLines& untaken = converter.UntakenLines();
        const bool leftAside = untaken.Total() > untaken.Count(UntakenReason::NoTab);
        if (badDate || leftAside) {
            FUZZ_CHECK(converted.empty());
            FUZZ_CHECK(FilesBelow(dir).empty());
            return 0;
        }
    }

    const size_t tab = line.find('\t');
    const std::string record = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    FUZZ_CHECK(converted.Texts() == std::vector<std::string>{record});
    const std::vector<std::filesystem::path> files = FilesBelow(dir);
    FUZZ_CHECK(files.size() == 1);
    FUZZ_CHECK(files[0].parent_path() == dir / "1996");
    FUZZ_CHECK(IsDayFileName(files[0].filename().string()));
    FUZZ_CHECK(Content(files[0]) == (record.empty() ? std::string() : record + "\r\n"));
    return 0;
}
