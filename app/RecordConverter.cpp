// Conversion of one record line into its per-day file.
#include "app/RecordConverter.h"

#include "platform/Files.h"
#include "platform/StrToInt.h"

RecordFields SplitRecordLine(const std::string& line) {
    RecordFields fields;
    size_t tab = line.find('\t');
    if (tab != std::string::npos) {
        fields.RecordText = line.substr(tab + 1);  // later TABs stay in the text
        fields.DateText = line.substr(0, tab);
    } else {
        fields.DateText = line;
    }
    // Split at "/": leading and repeated separators make no empty pieces.
    std::vector<std::string> pieces;
    size_t i = 0;
    const std::string& date = fields.DateText;
    while (i < date.size() && pieces.size() < 2) {
        while (i < date.size() && date[i] == '/') ++i;
        if (i >= date.size()) break;
        size_t end = date.find('/', i);
        if (end == std::string::npos) end = date.size();
        pieces.push_back(date.substr(i, end - i));
        i = end;
    }
    if (!pieces.empty()) fields.Month = pieces[0];
    if (pieces.size() > 1) fields.Day = pieces[1];
    return fields;
}

namespace {

// A leading "0" goes in front of the piece's text, not of its number: "3" -> "03", "03" -> "003".
std::string WithLeadingZero(const std::string& piece) {
    return StrToInt(piece) < 10 ? "0" + piece : piece;
}

// Restores the current directory when the conversion leaves, however it leaves.
class CurrentDirGuard {
  public:
    CurrentDirGuard() : Saved(GetCurrentDir()) {}
    ~CurrentDirGuard() { SetCurrentDir(Saved); }
    const std::string& SavedDir() const { return Saved; }

  private:
    std::string Saved;
};

}  // namespace

TRecordConverter::TRecordConverter(std::function<std::string()> yearText,
                                   std::vector<std::string>& convertedTexts, IConversionView& view)
    : YearText(std::move(yearText)), ConvertedTexts(convertedTexts), View(view) {}

void TRecordConverter::BeginRun() {
    WrittenThisRun.clear();
}

void TRecordConverter::Grep1Match(const RE_LineInfo_t& lineInfo) {
    RecordFields fields = SplitRecordLine(lineInfo.Line);
    std::string month = WithLeadingZero(fields.Month);
    std::string day = WithLeadingZero(fields.Day);
    std::string fileName = "SCD" + YearText() + month + day + ".dat";

    CurrentDirGuard guard;
    std::string yearDir = YearText();
    if (!SetCurrentDir(yearDir)) {
        CreateDir(yearDir);
        SetCurrentDir(yearDir);  // when this fails too, the file goes into the saved directory
    }

    ConvertedTexts.push_back(fields.RecordText);
    if (fields.RecordText.empty()) {
        View.ClearStatus();
    } else {
        View.SetStatusText(fields.RecordText);
    }

    std::string content = fields.RecordText.empty() ? std::string() : fields.RecordText + "\r\n";
    std::string fullName = GetCurrentDir() + "/" + fileName;
    if (WrittenThisRun.count(fullName)) {
        AppendToFile(fileName, content);
    } else {
        WriteNewFile(fileName, content);
        WrittenThisRun.insert(fullName);
    }

    int count = static_cast<int>(ConvertedTexts.size());
    View.SetProgressRange(count);
    View.SetProgressPosition(count - 1);
}
