// The conversion run.
#include "app/ConversionRun.h"

#include "app/RunMessages.h"
#include "grep/TxtFile.h"
#include "platform/Exceptions.h"

TConversionRun::TConversionRun(TGrep& grep, TRecordConverter& converter,
                               std::vector<std::string>& convertedTexts, IConversionView& view)
    : Grep(grep), Converter(converter), ConvertedTexts(convertedTexts), View(view) {}

void TConversionRun::Begin() {
    ConvertedTexts.clear();
    View.ClearStatus();
}

void TConversionRun::End() {
    View.SetProgressPosition(0);  // the range stays as the last record left it
    View.ClearStatus();
}

RunOutcome TConversionRun::Search(const std::string& fileName, const std::string& yearText) {
    Grep.SetRegExp(yearText);

    // The record being converted, for a failure message.
    RE_LineInfo_t current;
    Grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& lineInfo) {
        current = lineInfo;
        Converter.Grep1Match(lineInfo);
    };
    Converter.BeginRun();

    // The handler refers to this call's locals: it goes when the search is over.
    struct SearchScope {
        bool& Flag;
        TGrep& Grep;
        ~SearchScope() {
            Flag = false;
            Grep.OnMatch = nullptr;
        }
    } scope{InProgress, Grep};
    InProgress = true;

    RunOutcome outcome;
    int unwritten = 0;
    auto count = [&] { return static_cast<int>(ConvertedTexts.size()); };
    auto fail = [&](std::string message) {
        outcome.Result = RunResult::Failed;
        outcome.Message = std::move(message);
    };
    try {
        Grep.Grep(fileName);
        if (ConvertedTexts.empty()) {
            outcome.Result = RunResult::NoData;
            outcome.Message = runmsg::NoData(yearText);
        } else {
            outcome.Result = RunResult::Converted;
            outcome.Message = runmsg::Finished();
        }
    } catch (const EFileNotFound& e) {
        fail(runmsg::FileNotOpened(fileName, e.what()));
    } catch (const EGrepCancel&) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled(count());
    } catch (const EConvertError&) {
        fail(runmsg::BadRecordDate(current.LineNo, current.Line, count()));
    } catch (const EFCreateError& e) {
        // The record was counted before its file failed: it is not converted.
        unwritten = 1;
        fail(runmsg::OutputNotWritten(current.LineNo, current.Line, e.what(), count() - unwritten));
    } catch (const EInOutError& e) {
        fail(runmsg::FileNotRead(fileName, e.what(), count()));
    } catch (const std::exception& e) {
        fail(runmsg::UnexpectedError(e.what(), count()));
    }
    outcome.Count = count() - unwritten;
    return outcome;
}

RunOutcome TConversionRun::Run(const std::string& fileName, const std::string& yearText) {
    Begin();
    RunOutcome outcome = Search(fileName, yearText);
    End();
    return outcome;
}
