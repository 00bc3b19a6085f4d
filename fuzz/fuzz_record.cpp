// Fuzz target: the conversion of one record line into its per-day file.
//
// Input: the line (CP932 bytes; CR, LF and NUL, which a line the reader hands out never holds,
// are dropped). The year is 1996 and the current directory is a scratch directory.
// Properties: the conversion raises nothing but EConvertError (month or day not a number:
// nothing written, nothing counted) and EFCreateError (the file cannot be written: the record
// is counted); on success the record text (the line after its first TAB) is counted and is,
// with CR LF, the whole content of one new file in the year's directory whose name is "SCD1996"
// + month + day + ".dat", each of month and day being the piece of the date or "0" and the
// piece; the current directory is the same afterwards in every case.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ConversionView.h"
#include "app/RecordConverter.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace {

class NoView : public IConversionView {
  public:
    void SetStatusText(const std::string&) override {}
    void ClearStatus() override {}
    void SetProgressRange(int) override {}
    void SetProgressPosition(int) override {}
};

std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

std::string Content(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    std::vector<std::string> converted;
    NoView view;
    TRecordConverter converter([] { return std::string("1996"); }, converted, view);
    converter.BeginRun();
    RE_LineInfo_t info;
    info.Line = line;
    info.LineNo = 1;
    enum { Converted, BadDate, NotWritten } outcome = Converted;
    try {
        converter.Grep1Match(info);
    } catch (const EConvertError&) {
        outcome = BadDate;
    } catch (const EFCreateError&) {
        outcome = NotWritten;
    }
    FUZZ_CHECK(GetCurrentDir() == dir.string());
    FUZZ_CHECK(SetCurrentDir(before));

    // The date is the line up to its first TAB, the record the rest; the date's pieces are
    // what lies between its "/" characters, empty ones not counted.
    const size_t tab = line.find('\t');
    const std::string record = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    std::vector<std::string> pieces(1);
    for (char c : line.substr(0, tab)) {
        if (c != '/') {
            pieces.back() += c;
        } else if (!pieces.back().empty()) {
            pieces.emplace_back();
        }
    }
    pieces.resize(2);
    const std::vector<std::filesystem::path> files = FilesBelow(dir);
    if (outcome == BadDate) {
        FUZZ_CHECK(converted.empty() && files.empty());
        return 0;
    }
    FUZZ_CHECK(converted == std::vector<std::string>{record});
    if (outcome == NotWritten) return 0;
    FUZZ_CHECK(files.size() == 1);
    const std::string name = files[0].filename().string();
    bool nameOk = false;
    for (const std::string& month : {pieces[0], "0" + pieces[0]}) {
        for (const std::string& day : {pieces[1], "0" + pieces[1]}) {
            if (name == "SCD1996" + month + day + ".dat") nameOk = true;
        }
    }
    FUZZ_CHECK(nameOk);
    FUZZ_CHECK(files[0].parent_path() == dir / "1996");
    FUZZ_CHECK(Content(files[0]) == (record.empty() ? std::string() : record + "\r\n"));
    return 0;
}
