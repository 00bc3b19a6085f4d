// TWindowPresenter, the window's behaviour shared by the Qt and the Win32 window, driven through
// a fake view: the states, the questions and their answers, the convert button's faces, the
// status list and the progress bar on the run's clock, stopping and closing mid-run, drops, the
// file dialog's start, the year field's rules and the help's topics. Portable: it runs in the
// Linux build and, under Wine, in the Windows build.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/DayFolder.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "presenter/HelpTopics.h"
#include "presenter/WindowPresenter.h"
#include "presenter/YearField.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Sj(const std::string& utf8) {
    return Utf8ToCp932(utf8);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// records lines of 1996 over the days of January to March: several of the reader's blocks once
// records reaches a few thousand.
std::string Schedule(int records) {
    std::string bytes;
    for (int i = 0; i < records; ++i) {
        bytes += std::to_string(i % 3 + 1) + "/" + std::to_string(i % 28 + 1) + "/1996\t" +
                 Sj("予定") + std::to_string(i) + " " + std::string(20, 'x') + "\r\n";
    }
    return bytes;
}

// Everything the presenter asked of the window, in order, and the answers the test chose.
class TFakeWindow : public IWindowView {
  public:
    std::string Year = "1996";
    std::function<std::optional<std::string>(const TDialogStart&)> Choose;
    bool AnswerYes = true;
    // Called on each tick of the run's clock, with the presenter's state then.
    std::function<void()> OnEvents;

    std::vector<TDialogStart> DialogStarts;
    std::vector<std::string> Statuses;
    std::vector<ProgressShape> Shapes;
    std::vector<int> Progress;
    std::vector<std::string> Captions;
    std::vector<std::string> Questions;  // CP932
    std::vector<TBoxMessage> Boxes;
    std::vector<std::string> YearProblems;
    int Ticks = 0;
    int Closes = 0;

    std::string YearText() override { return Year; }
    void SetYearText(const std::string& text) override { Year = text; }
    void ShowYearProblem(const std::string& text) override { YearProblems.push_back(text); }
    std::optional<std::string> ChooseFile(const TDialogStart& start) override {
        DialogStarts.push_back(start);
        return Choose ? Choose(start) : std::nullopt;
    }
    void ShowStatus(const std::string& text) override { Statuses.push_back(text); }
    void SetProgressShape(ProgressShape shape) override { Shapes.push_back(shape); }
    void SetProgress(int thousandths) override { Progress.push_back(thousandths); }
    void SetConvertButton(const char* caption, const char*) override {
        Captions.emplace_back(caption);
    }
    bool Ask(const TQuestion& question) override {
        Questions.push_back(question.Text);
        return AnswerYes;
    }
    // The question with three answers: AnswerOfThree when set, else Yes or No as AnswerYes says.
    QuestionAnswer AskOfThree(const TQuestion& question) override {
        Questions.push_back(question.Text);
        Asked.push_back(question);
        if (AtQuestion) AtQuestion();
        if (AnswerOfThree) return *AnswerOfThree;
        return AnswerYes ? QuestionAnswer::Yes : QuestionAnswer::No;
    }
    void ShowEndBox(const TBoxMessage& message) override { Boxes.push_back(message); }
    bool ShowEndBoxOfferingUndo(const TBoxMessage& message) override {
        ShowEndBox(message);
        ++UndoOffers;
        return PressUndo;
    }
    // The end box of a file that holds other years: 「すべての年を変換」 when PressAllYears.
    EndBoxAnswer ShowEndBoxOfferingAllYears(const TBoxMessage& message, bool undo) override {
        ShowEndBox(message);
        ++AllYearsOffers;
        if (undo) ++UndoOffers;
        if (PressAllYears) return EndBoxAnswer::AllYears;
        return undo && PressUndo ? EndBoxAnswer::Undo : EndBoxAnswer::Close;
    }
    bool PressAllYears = false;
    int AllYearsOffers = 0;
    std::optional<QuestionAnswer> AnswerOfThree;
    std::function<void()> AtQuestion;
    std::vector<TQuestion> Asked;
    bool PressUndo = false;
    int UndoOffers = 0;
    void LetEventsThrough() override {
        ++Ticks;
        if (OnEvents) OnEvents();
    }
    void CloseWindow() override { ++Closes; }

    // The output folder: the line's texts, the dialog's starts and answer, the settings.
    std::vector<std::string> OutputFolders;
    std::vector<std::string> FolderDialogStarts;
    std::optional<std::string> FolderChoice;
    std::string Remembered;
    void ShowOutputFolder(const std::string& folder) override { OutputFolders.push_back(folder); }
    std::optional<std::string> ChooseFolder(const std::string& start) override {
        FolderDialogStarts.push_back(start);
        return FolderChoice;
    }
    std::string RememberedOutputFolder() override { return Remembered; }
    void RememberOutputFolder(const std::string& folder) override { Remembered = folder; }
};

class PresenterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        Dir = fs::temp_directory_path() / ("presenter-test-" + std::to_string(random()));
        fs::create_directories(Dir);
        Presenter.Run().OutputBase = Dir.string();
        Presenter.RunView.Interval = 0ms;  // every tick shows the run
        SetProcessMessagesHook(nullptr);
        SetExceptionDisplayHook([this](const std::string& text) { Exceptions.push_back(text); });
    }
    void TearDown() override {
        SetProcessMessagesHook(nullptr);
        SetExceptionDisplayHook(nullptr);
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }

    // Writes the schedule file and lets the dialog choose it.
    std::string Offer(const std::string& name, const std::string& bytes) {
        std::string path = (Dir / name).string();
        WriteBytes(path, bytes);
        Window.Choose = [path](const TDialogStart&) { return std::optional<std::string>(path); };
        return path;
    }
    std::string DayFile(const std::string& name) { return ReadBytes(Dir / "1996" / name); }

    fs::path Dir;
    TFakeWindow Window;
    TWindowPresenter Presenter{Window};
    std::vector<std::string> Exceptions;
};

TEST_F(PresenterTest, AWholeRunShowsItsProgressAndEndsWithTheFigures) {
    Offer("a.scd", Schedule(3000));
    Window.Year = "　１９９６";  // full-width, as typed
    std::vector<WindowState> states;
    Window.OnEvents = [&] { states.push_back(Presenter.State()); };
    Presenter.ConvertPressed();

    EXPECT_EQ(Window.Captions, (std::vector<std::string>{StopCaption, ConvertCaption}));
    ASSERT_FALSE(Window.Shapes.empty());
    EXPECT_EQ(Window.Shapes.front(), ProgressShape::Thousandths);
    EXPECT_TRUE(std::is_sorted(Window.Progress.begin(), Window.Progress.end() - 1));
    EXPECT_NE(std::find(Window.Progress.begin(), Window.Progress.end(), 1000),
              Window.Progress.end());
    EXPECT_EQ(Window.Progress.back(), 0);  // idle again
    EXPECT_GT(Window.Ticks, 1);
    EXPECT_NE(std::find(states.begin(), states.end(), WindowState::Running), states.end());
    ASSERT_GE(Window.Statuses.size(), 2u);
    EXPECT_EQ(Window.Statuses.back(), "");  // the list is emptied after the run
    EXPECT_EQ(Window.Statuses[Window.Statuses.size() - 2].rfind("予定", 0), 0u);

    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Icon, BoxIcon::Information);
    EXPECT_NE(Window.Boxes[0].Details.find(Sj("変換したデータ: 3,000件")), std::string::npos);
    EXPECT_FALSE(Window.Boxes[0].Folder.empty());
    EXPECT_EQ(DayFile("SCD19960101.dat").rfind(Sj("予定0 x"), 0), 0u);
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
    EXPECT_FALSE(Presenter.RunInProgress());
    EXPECT_TRUE(Exceptions.empty());
}

// The window is refreshed and its events let through on the run's clock, once per interval,
// however often the search asks: the clock moves 10 ms each time it is read, a tick every fourth
// read.
TEST_F(PresenterTest, TheWindowRunsOnTheClockNotPerRecord) {
    Offer("a.scd", Schedule(20000));  // 8 blocks: the search asks at least 8 times
    std::chrono::steady_clock::time_point now{};
    int clockReads = 0;
    Presenter.RunView.Interval = 40ms;
    Presenter.RunView.Now = [&] {
        ++clockReads;
        return now += 10ms;
    };
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_GE(Window.Ticks, 1);
    EXPECT_EQ(Window.Ticks, (clockReads - 1) / 4);  // the first read starts the run
    // Besides the ticks: the start, the full bar and the last look at the end, the reset.
    EXPECT_LE(Window.Progress.size(), static_cast<size_t>(Window.Ticks) + 4);
    EXPECT_LE(Window.Statuses.size(), static_cast<size_t>(Window.Ticks) + 3);
}

TEST_F(PresenterTest, StopAndEscapeEndTheSearchWritingNothing) {
    Offer("a.scd", Schedule(50000));
    bool stopped = false;
    Window.OnEvents = [&] {
        if (stopped || Presenter.ConvertedTexts.size() < 500) return;
        stopped = true;
        EXPECT_EQ(Window.Captions.back(), StopCaption);
        Presenter.ConvertPressed();  // 「中止」
    };
    Presenter.ConvertPressed();
    ASSERT_TRUE(stopped);
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Text.rfind(Sj("変換を途中で中止しました"), 0), 0u);
    EXPECT_FALSE(fs::exists(Dir / "1996"));  // a stopped run changes nothing
    EXPECT_EQ(Window.Captions.back(), ConvertCaption);
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
}

// The question is asked holding the folder's lock (another run cannot change what it counted),
// lists the day files that change, and its answer replaces, merges or writes nothing.
TEST_F(PresenterTest, TheReplaceQuestionDecidesWhatHappensToChangedDayFiles) {
    for (QuestionAnswer answer :
         {QuestionAnswer::Yes, QuestionAnswer::Middle, QuestionAnswer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        fs::remove_all(Dir / "1996");
        Offer("a.scd", "1/1/1996\tnew\r\n1/2/1996\tsame\r\n");
        fs::create_directories(Dir / "1996");
        WriteBytes(Dir / "1996" / "SCD19960101.dat", "old\r\n");
        WriteBytes(Dir / "1996" / "SCD19960102.dat", "same\r\n");
        Window.AnswerOfThree = answer;
        Window.Questions.clear();
        Window.Asked.clear();
        Window.Boxes.clear();
        Window.AtQuestion = [&] {
            EXPECT_EQ(Presenter.State(), WindowState::Asking);
            TDayFolder folder((Dir / "1996").string());
            TFolderLock other(folder, TFolderLock::WaitHooks{});
            EXPECT_FALSE(other.Holds()) << "the folder is not locked while the user is asked";
        };
        Presenter.ConvertPressed();
        Window.AtQuestion = nullptr;
        ASSERT_EQ(Window.Asked.size(), 1u);
        const TQuestion& asked = Window.Asked[0];
        EXPECT_EQ(asked.Text, runmsg::ReplaceQuestion(1));
        EXPECT_EQ(asked.Yes, std::string("置き換える"));
        EXPECT_EQ(asked.Middle, std::string("追加する"));
        EXPECT_EQ(asked.No, std::string("キャンセル"));
        EXPECT_EQ(Cp932ToUtf8(asked.Listing), "1996/01/01  1行 → 置き換える: 1行、追加する: 2行\n");
        const char* expected = answer == QuestionAnswer::Yes      ? "new\r\n"
                               : answer == QuestionAnswer::Middle ? "old\r\nnew\r\n"
                                                                  : "old\r\n";
        EXPECT_EQ(DayFile("SCD19960101.dat"), expected);
        ASSERT_EQ(Window.Boxes.size(), 1u);
        if (answer == QuestionAnswer::No) {
            EXPECT_EQ(Window.Boxes[0].Text, runmsg::ReplaceDeclined());
        }
    }
    Window.AnswerOfThree.reset();
}

// The end box of a run that changed day files offers 「元に戻す」; pressing it puts the folder
// back and says so.
TEST_F(PresenterTest, TheEndBoxTakesTheRunBack) {
    fs::create_directories(Dir / "1996");
    WriteBytes(Dir / "1996" / "SCD19960101.dat", "old\r\n");
    Offer("a.scd", "1/1/1996\tnew\r\n1/2/1996\tnew too\r\n");
    Window.PressUndo = true;
    Presenter.ConvertPressed();
    EXPECT_EQ(Window.UndoOffers, 1);
    ASSERT_EQ(Window.Boxes.size(), 2u);
    EXPECT_EQ(Window.Boxes[0].Text, runmsg::Finished());
    EXPECT_EQ(Window.Boxes[1].Text, runmsg::Undone(1, 1));
    EXPECT_EQ(DayFile("SCD19960101.dat"), "old\r\n");
    EXPECT_FALSE(fs::exists(Dir / "1996" / "SCD19960102.dat"));
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
}

// 「元に戻す」 later, from the window's menu: offered only while the field's year folder holds a
// run to take back; it asks first (キャンセル changes nothing), then takes the last run back and
// says what it put back, naming a day changed since, which it keeps. Runs go back one by one.
TEST_F(PresenterTest, TheMenuTakesTheLastRunBackLater) {
    fs::create_directories(Dir / "1996");
    WriteBytes(Dir / "1996" / "SCD19960101.dat", "old\r\n");
    EXPECT_FALSE(Presenter.CanUndoLastRun());
    Offer("a.scd", "1/1/1996\tnew\r\n1/2/1996\tnew too\r\n");
    Presenter.ConvertPressed();  // replaces day 1; the end box's offer goes unused
    ASSERT_EQ(Window.Questions.size(), 1u);
    Offer("b.scd", "1/3/1996\tthird\r\n");
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.Boxes.size(), 2u);
    EXPECT_TRUE(Presenter.CanUndoLastRun());
    Window.Year = "1997";  // another year folder: nothing there to take back
    EXPECT_FALSE(Presenter.CanUndoLastRun());
    Window.Year = "1996";

    const std::string folder = TDayFolder::PathOf((Dir / "1996").string());
    Window.AnswerYes = false;
    Presenter.UndoPressed();
    ASSERT_EQ(Window.Questions.size(), 2u);
    EXPECT_EQ(Window.Questions[1], UndoQuestion(folder).Text);
    EXPECT_EQ(Window.Boxes.size(), 2u);
    EXPECT_TRUE(fs::exists(Dir / "1996" / "SCD19960103.dat"));

    Window.AnswerYes = true;
    Presenter.UndoPressed();  // run b: it made day 3
    ASSERT_EQ(Window.Boxes.size(), 3u);
    EXPECT_EQ(Window.Boxes[2].Text, runmsg::Undone(0, 1));
    EXPECT_EQ(Window.Boxes[2].Icon, BoxIcon::Information);
    EXPECT_FALSE(fs::exists(Dir / "1996" / "SCD19960103.dat"));
    EXPECT_TRUE(Presenter.CanUndoLastRun());

    WriteBytes(Dir / "1996" / "SCD19960102.dat", "edited\r\n");  // run a made it; edited since
    Presenter.UndoPressed();
    ASSERT_EQ(Window.Boxes.size(), 4u);
    const std::string& said = Window.Boxes[3].Text;
    EXPECT_EQ(said.rfind(runmsg::Undone(1, 0), 0), 0u) << Cp932ToUtf8(said);
    EXPECT_NE(said.find("SCD19960102.dat"), std::string::npos) << Cp932ToUtf8(said);
    EXPECT_EQ(Window.Boxes[3].Icon, BoxIcon::Error);
    EXPECT_EQ(DayFile("SCD19960101.dat"), "old\r\n");
    EXPECT_EQ(DayFile("SCD19960102.dat"), "edited\r\n");
    EXPECT_FALSE(Presenter.CanUndoLastRun());

    Presenter.UndoPressed();  // nothing left: said so, nothing asked
    EXPECT_EQ(Window.Questions.size(), 4u);
    ASSERT_EQ(Window.Boxes.size(), 5u);
    EXPECT_EQ(Window.Boxes[4].Text, runmsg::NothingToUndo(folder));
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
    EXPECT_TRUE(Exceptions.empty());
}

TEST_F(PresenterTest, TheSameFileTwiceAsksNothing) {
    Offer("a.scd", "1/1/1996\ta\r\n");
    Presenter.ConvertPressed();
    Presenter.ConvertPressed();
    EXPECT_TRUE(Window.Questions.empty());
    EXPECT_EQ(Window.Boxes.size(), 2u);
}

// Closing mid-run asks; "continue" goes on to the end, "stop" stops the run and closes the
// window only once the run has unwound, without an end box.
TEST_F(PresenterTest, ClosingDuringASearchAsksAndClosesAfterTheRun) {
    struct Case {
        bool yes;
        size_t boxes;
        int closes;
    };
    for (Case c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.yes);
        fs::remove_all(Dir / "1996");
        Offer("a.scd", Schedule(20000));
        Window.AnswerYes = c.yes;
        Window.Questions.clear();
        Window.Boxes.clear();
        Window.Closes = 0;
        bool asked = false;
        Window.OnEvents = [&] {
            if (asked || Presenter.ConvertedTexts.size() < 100) return;
            asked = true;
            EXPECT_FALSE(Presenter.CloseRequested());
            EXPECT_EQ(Window.Closes, 0);
        };
        Presenter.ConvertPressed();
        EXPECT_EQ(Window.Questions, std::vector<std::string>{CloseMidRunQuestion().Text});
        EXPECT_EQ(Window.Boxes.size(), c.boxes);
        EXPECT_EQ(Window.Closes, c.closes);
        EXPECT_TRUE(Presenter.CloseRequested());  // idle: closes at once
    }
    EXPECT_EQ(CloseMidRunQuestion().Text, Sj("変換中です。中止して終了しますか？"));
}

TEST_F(PresenterTest, ClosingWhileTheDialogIsOpenClosesWithoutARun) {
    std::string path = Offer("a.scd", "1/1/1996\ta\r\n");
    Window.Choose = [&](const TDialogStart&) {
        EXPECT_EQ(Presenter.State(), WindowState::Choosing);
        EXPECT_FALSE(Presenter.CloseRequested());  // no search yet: no question
        return std::optional<std::string>(path);
    };
    Presenter.ConvertPressed();
    EXPECT_TRUE(Window.Questions.empty());
    EXPECT_TRUE(Window.Boxes.empty());
    EXPECT_EQ(Window.Closes, 1);
    EXPECT_FALSE(fs::exists(Dir / "1996"));
}

// While a run's end box is open, the button, a drop and Esc start nothing.
TEST_F(PresenterTest, NoSecondRunWhileTheEndBoxIsOpen) {
    struct TPressingWindow : TFakeWindow {
        std::function<void()> AtBox;
        void ShowEndBox(const TBoxMessage& message) override {
            TFakeWindow::ShowEndBox(message);
            if (AtBox) AtBox();
        }
    } pressing;
    std::string path = Offer("a.scd", "1/1/1996\ta\r\n");
    pressing.Choose = Window.Choose;
    TWindowPresenter presenter(pressing);
    presenter.Run().OutputBase = Dir.string();
    pressing.AtBox = [&] {
        EXPECT_EQ(presenter.State(), WindowState::Finished);
        presenter.ConvertPressed();
        EXPECT_FALSE(presenter.AcceptsDrop({path}));
        presenter.FileDropped(path);
        presenter.StopPressed();
    };
    presenter.ConvertPressed();
    EXPECT_EQ(pressing.DialogStarts.size(), 1u);
    EXPECT_EQ(pressing.Boxes.size(), 1u);
    EXPECT_TRUE(presenter.AcceptsDrop({path}));  // idle again
}

TEST_F(PresenterTest, ACancelledDialogSaysSoAndWritesNothing) {
    Window.Choose = [](const TDialogStart&) { return std::nullopt; };
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Text, runmsg::DialogCancelled());
    EXPECT_TRUE(Window.Captions.empty());  // no search, so the button never read 「中止」
    EXPECT_FALSE(fs::exists(Dir / "1996"));
}

TEST_F(PresenterTest, TheDialogStartsAtTheGivenFileThenWhereTheLastFileWas) {
    std::string path = Offer("a.scd", "1/1/1996\ta\r\n");
    Presenter.SetStartFile("start/given.scd");
    Presenter.ConvertPressed();
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.DialogStarts.size(), 2u);
    EXPECT_EQ(Window.DialogStarts[0].Folder, "start");
    EXPECT_EQ(Window.DialogStarts[0].File, "start/given.scd");
    EXPECT_EQ(Window.DialogStarts[1].Folder, Dir.string());
    EXPECT_EQ(Window.DialogStarts[1].File, "");
}

TEST_F(PresenterTest, ADroppedScdFileIsConverted) {
    std::string path = Offer("dropped.SCD", "1/1/1996\tdropped\r\n");
    Window.Choose = nullptr;
    ASSERT_TRUE(Presenter.AcceptsDrop({path}));
    Presenter.FileDropped(path);
    EXPECT_TRUE(Window.DialogStarts.empty());
    EXPECT_EQ(DayFile("SCD19960101.dat"), "dropped\r\n");
}

TEST_F(PresenterTest, EveryRunWritesIntoTheOutputFolderChosenAndRemembered) {
    fs::create_directories(Dir / "remembered");
    fs::create_directories(Dir / "chosen");
    Window.Remembered = (Dir / "remembered").string();
    Presenter.Opened();
    ASSERT_FALSE(Window.OutputFolders.empty());
    EXPECT_EQ(Window.OutputFolders.back(), Window.Remembered);
    EXPECT_TRUE(Window.Statuses.empty());

    std::string path = Offer("a.scd", "1/1/1996\ta\r\n");
    Presenter.ConvertPressed();  // the button
    EXPECT_TRUE(fs::exists(Dir / "remembered" / "1996" / "SCD19960101.dat"));
    ASSERT_FALSE(Window.Boxes.empty());
    EXPECT_EQ(Window.Boxes.back().Folder, (Dir / "remembered" / "1996").string());

    // The dialog starts at the folder in use; the chosen one is shown, remembered and used.
    Window.FolderChoice = (Dir / "chosen").string();
    Presenter.ChooseOutputFolderPressed();
    ASSERT_EQ(Window.FolderDialogStarts.size(), 1u);
    EXPECT_EQ(Window.FolderDialogStarts[0], (Dir / "remembered").string());
    EXPECT_EQ(Window.OutputFolders.back(), (Dir / "chosen").string());
    EXPECT_EQ(Window.Remembered, (Dir / "chosen").string());
    EXPECT_EQ(Presenter.OutputFolder(), (Dir / "chosen").string());
    Presenter.FileDropped(path);  // a drop
    EXPECT_TRUE(fs::exists(Dir / "chosen" / "1996" / "SCD19960101.dat"));

    // A cancelled dialog changes nothing.
    Window.FolderChoice = std::nullopt;
    Presenter.ChooseOutputFolderPressed();
    EXPECT_EQ(Window.Remembered, (Dir / "chosen").string());
    EXPECT_EQ(Presenter.OutputFolder(), (Dir / "chosen").string());
}

TEST_F(PresenterTest, ARememberedFolderThatIsGoneFallsBackToTheCurrentDirectory) {
    for (const std::string& remembered : {(Dir / "gone").string(), std::string()}) {
        TFakeWindow window;
        window.Remembered = remembered;
        TWindowPresenter presenter(window);
        presenter.Opened();
        std::string current = fs::current_path().string();
        ASSERT_EQ(window.OutputFolders.size(), 1u) << remembered;
        EXPECT_EQ(window.OutputFolders[0], current);
        EXPECT_EQ(presenter.Run().OutputBase, "");  // the current directory, as runs take it
        if (remembered.empty()) {
            EXPECT_TRUE(window.Statuses.empty());
        } else {
            ASSERT_EQ(window.Statuses.size(), 1u);
            EXPECT_EQ(window.Statuses[0],
                      "保存先のフォルダー「" + remembered +
                          "」が見つからないため、起動したフォルダーに保存します");
        }
        EXPECT_EQ(window.Remembered, remembered);  // used again once it is back
    }
}

TEST_F(PresenterTest, NoRunStartsWhileTheFolderDialogIsOpen) {
    std::string path = Offer("a.scd", "1/1/1996\ta\r\n");
    fs::create_directories(Dir / "chosen");
    std::vector<WindowState> states;
    struct TDroppingWindow : TFakeWindow {
        std::function<void()> WhileChoosing;
        std::optional<std::string> ChooseFolder(const std::string& start) override {
            if (WhileChoosing) WhileChoosing();
            return TFakeWindow::ChooseFolder(start);
        }
    } window;
    TWindowPresenter presenter(window);
    presenter.Run().OutputBase = Dir.string();
    window.FolderChoice = (Dir / "chosen").string();
    window.WhileChoosing = [&] {
        states.push_back(presenter.State());
        EXPECT_FALSE(presenter.AcceptsDrop({path}));
        presenter.FileDropped(path);
        presenter.ConvertPressed();
    };
    presenter.ChooseOutputFolderPressed();
    EXPECT_EQ(states, std::vector<WindowState>{WindowState::Choosing});
    EXPECT_TRUE(window.DialogStarts.empty());
    EXPECT_TRUE(window.Boxes.empty());
    EXPECT_FALSE(fs::exists(Dir / "1996"));
    EXPECT_EQ(presenter.State(), WindowState::Idle);
    presenter.FileDropped(path);  // once it is closed, into the folder chosen
    EXPECT_TRUE(fs::exists(Dir / "chosen" / "1996" / "SCD19960101.dat"));
}

TEST_F(PresenterTest, TheOutputFolderStaysDuringARun) {
    Offer("a.scd", Schedule(3000));
    Window.FolderChoice = (Dir / "elsewhere").string();
    Window.OnEvents = [&] { Presenter.ChooseOutputFolderPressed(); };
    Presenter.ConvertPressed();
    EXPECT_TRUE(Window.FolderDialogStarts.empty());
    EXPECT_TRUE(fs::exists(Dir / "1996" / "SCD19960101.dat"));
}

TEST(DropTest, OnlyOneScdFileIsTaken) {
    struct Case {
        std::vector<std::string> files;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{{"a.scd"}, true},
                                           {{"dir/A.SCD"}, true},
                                           {{"a.scd", "b.scd"}, false},
                                           {{"a.txt"}, false},
                                           {{"a.scd.txt"}, false},
                                           {{".scd"}, false},
                                           {{"dir/.scd"}, false},
                                           {{}, false}}) {
        TFakeWindow window;
        TWindowPresenter presenter(window);
        EXPECT_EQ(presenter.AcceptsDrop(c.files), c.taken)
            << (c.files.empty() ? "(none)" : c.files.front());
    }
}

TEST_F(PresenterTest, WaitingForAnotherRunIsShownAndStopEndsIt) {
    Offer("a.scd", "1/1/1996\ta\r\n");
    TDayFolder folder((Dir / "1996").string());
    TFolderLock held(folder, {});
    ASSERT_TRUE(held.Holds());
    bool stopped = false;
    Window.OnEvents = [&] {
        if (stopped || Presenter.State() != WindowState::Waiting) return;
        stopped = true;
        EXPECT_EQ(Window.Statuses.back(), "ほかの変換の終了を待っています");
        EXPECT_EQ(Window.Captions.back(), StopCaption);
        Presenter.StopPressed();
    };
    Presenter.ConvertPressed();
    EXPECT_TRUE(stopped);
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Text, runmsg::WaitCancelled());
    EXPECT_FALSE(fs::exists(Dir / "1996" / "SCD19960101.dat"));
}

// The listing comes from the run's own read: the file is read once.
TEST_F(PresenterTest, AFailedRunListsEveryStoppingLine) {
    const std::string bytes = "2/30/1996\ta\r\n1/1/1996\tb\r\n13/1/1996\tc\r\n";
    Offer("a.scd", bytes);
    const uint64_t readBefore = BytesReadFromFiles();
    Presenter.ConvertPressed();
    EXPECT_EQ(BytesReadFromFiles() - readBefore, bytes.size());
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Icon, BoxIcon::Error);
    const std::string& listing = Window.Boxes[0].Listing;
    EXPECT_EQ(listing.rfind(Sj("1行目: "), 0), 0u);
    EXPECT_NE(listing.find(Sj("3行目: ")), std::string::npos);
    EXPECT_EQ(listing.find(Sj("2行目: ")), std::string::npos);
}

// The end box counts the record-looking lines not converted and 「詳細」 lists them; a line
// without a TAB is told as losing its text, not as emptying its day.
TEST_F(PresenterTest, TheEndBoxAccountsForEveryLine) {
    Offer("a.scd", Sj("3/15/1996\t会議\r\n3/16/96\ta\r\n3/17\tb\r\n1/1/1997\tc\r\n"
                      "3/18/1996 d\r\n"));
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.Boxes.size(), 1u);
    const TBoxMessage& box = Window.Boxes[0];
    EXPECT_EQ(box.Icon, BoxIcon::Information);
    std::string details = Cp932ToUtf8(box.Details);
    for (const char* expected :
         {"ほかの年の行: 1行（変換していません）", "変換しなかった行（4桁の年がない）: 1行",
          "変換しなかった行（全角か2桁の年）: 1行",
          "タブのない行: 1行（その行の文字は変換していません）",
          "このファイルには1997年（1件）のデータもあります"})
        EXPECT_NE(details.find(expected), std::string::npos) << expected << "\n" << details;
    EXPECT_EQ(details.find("空になり"), std::string::npos);
    std::string listing = Cp932ToUtf8(box.Listing);
    EXPECT_EQ(listing.rfind("2行目: 年が全角か2桁で書かれているため", 0), 0u) << listing;
    for (const char* expected :
         {"\n3行目: 行に4桁の年「1996」がないため", "\n4行目: ほかの年のデータです",
          "\n5行目: タブがないため、この行の文字は変換されません"})
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;

    // Nothing to tell: no 「詳細」.
    Window.Boxes.clear();
    Offer("b.scd", "3/15/1996\tx\r\n");
    Presenter.ConvertPressed();
    ASSERT_EQ(Window.Boxes.size(), 1u);
    EXPECT_EQ(Window.Boxes[0].Listing, "");
}

TEST_F(PresenterTest, AnErrorReachesTheExceptionDisplayAndTheWindowIsIdleAgain) {
    Window.Choose = [](const TDialogStart&) -> std::optional<std::string> {
        throw std::bad_alloc();
    };
    Presenter.ConvertPressed();
    EXPECT_EQ(Exceptions, std::vector<std::string>{runmsg::OutOfMemory()});
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
    EXPECT_FALSE(Presenter.RunInProgress());
}

// Every run - the button, a drop - takes a checked year: a field holding no year goes back to the
// last year it held, says why, and no run starts; the next run takes the year the field shows.
TEST_F(PresenterTest, NoRunTakesATextThatIsNoYear) {
    std::string path = Offer("a.scd", "1/1/1996\ta\r\n1/1/1997\tb\r\n");
    for (const char* typed : {"1997y", "1996.", "((((", "+1996", "2200", ""}) {
        SCOPED_TRACE(typed);
        Window.Year = typed;
        Window.YearProblems.clear();
        Presenter.ConvertPressed();
        EXPECT_TRUE(Window.DialogStarts.empty());
        EXPECT_EQ(Window.Year, "1996");
        ASSERT_EQ(Window.YearProblems.size(), 1u);
        EXPECT_EQ(Window.YearProblems[0], YearProblem(typed, 1996));

        Window.Year = typed;  // dropped while the field holds it, with the focus
        Presenter.FileDropped(path);
        EXPECT_EQ(Window.Year, "1996");
        EXPECT_EQ(Window.YearProblems.size(), 2u);
    }
    EXPECT_TRUE(Window.Boxes.empty());
    EXPECT_TRUE(Exceptions.empty());
    EXPECT_FALSE(fs::exists(Dir / "1996"));
    for (const auto& entry : fs::directory_iterator(Dir))
        EXPECT_EQ(entry.path().filename(), "a.scd");  // no folder "1996." or "1900"

    // 「1997年」 is 1997, and the field says so in four digits; then a bad text goes back to it.
    Window.Year = "1997年";
    Presenter.YearFieldLeft();
    EXPECT_EQ(Window.Year, "1997");
    EXPECT_EQ(Presenter.LastYear(), 1997);
    Window.Year = " 1997 ";
    Presenter.FileDropped(path);
    EXPECT_EQ(ReadBytes(Dir / "1997" / "SCD19970101.dat"), "b\r\n");
    Window.Year = "abc";
    Presenter.YearFieldLeft();
    EXPECT_EQ(Window.Year, "1997");
    EXPECT_EQ(Window.YearProblems.back(),
              "「abc」は1900～2100の年ではありません。1997年に戻しました");
}

TEST_F(PresenterTest, HelpGoesToTheHelpCommand) {
    std::vector<int> commands;
    auto previous = SetHelpHook([&](const std::string& file, int command, long) {
        commands.push_back(command);
        EXPECT_EQ(file.substr(file.size() - 4), ".HLP");
        return true;
    });
    Presenter.HelpPressed();
    SetHelpHook(previous);
    EXPECT_EQ(commands, std::vector<int>{HELP_FINDER});
}

// The field's texts, typed or pasted: a year (1900-2100) in ASCII or full-width digits, with
// blanks around and 「年」 after, is that year; anything else goes back to the last year.
TEST(YearFieldTest, TheFieldsRules) {
    struct Case {
        const char* typed;
        std::optional<int> year;
    };
    for (const Case& c : std::vector<Case>{
             {"1996", 1996},
             {"１９９７", 1997},
             {"　１９９７", 1997},
             {" 2100 ", 2100},
             {"1900", 1900},
             {"1997年", 1997},
             {"１９９７年", 1997},
             {" 1997 年 ", 1997},
             {"01996", 1996},
             {"1９9７", 1997},
             {"1997y", std::nullopt},
             {"1996.", std::nullopt},
             {"1899", std::nullopt},
             {"2101", std::nullopt},
             {"abc", std::nullopt},
             {"", std::nullopt},
             {"年", std::nullopt},
             {"1997年年", std::nullopt},
             {"19 96", std::nullopt},
             {"$7CC", std::nullopt},
             {"+1996", std::nullopt},
             {"-5", std::nullopt},
             {"99999999999", std::nullopt},
         }) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ParsedYear(c.typed), c.year);
        EXPECT_EQ(YearAcceptable(c.typed), c.year.has_value());
        EXPECT_EQ(CorrectedYear(c.typed, 2001), std::to_string(c.year.value_or(2001)));
    }
    EXPECT_EQ(YearProblem("1996.", 1996),
              "「1996.」は1900～2100の年ではありません。1996年に戻しました");
    EXPECT_EQ(
        YearProblem(std::string(30, 'x'), 1996),
        "「" + std::string(20, 'x') + "…」は1900～2100の年ではありません。1996年に戻しました");
}

TEST(YearFieldTest, TheArrowsStepWithinTheRange) {
    struct Case {
        const char* text;
        int steps;
        const char* after;
    };
    for (const Case& c : std::vector<Case>{{"1996", 1, "1997"},
                                           {"１９９６", -1, "1995"},
                                           {"2100", 1, "2100"},
                                           {"1900", -1, "1900"},
                                           {"1997年", 1, "1998"},
                                           {"abc", 1, "2002"},  // from the last year, 2001
                                           {"3000", -1, "2000"}}) {
        EXPECT_EQ(SteppedYear(c.text, c.steps, 2001), c.after) << c.text << " " << c.steps;
    }
}

TEST(HelpTopicsTest, OneTopicPerHeadingAsPlainText) {
    std::vector<THelpTopic> topics = HelpTopicsFromHtml(
        "<html><head><title>T</title></head><body>\n<h2>はじめに</h2>\n<p>一行目\n  続き</p>"
        "<pre>3/15\t&lt;タブ&gt;</pre>\n<h2>手順</h2><ol><li>年を入れる</li>\n<li>押す</li></ol>"
        "<dl><dt>語</dt><dd>説明</dd></dl></body></html>");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0].Title, "はじめに");
    EXPECT_EQ(topics[0].Text, "一行目 続き\n\n3/15\t<タブ>");
    EXPECT_EQ(topics[1].Title, "手順");
    EXPECT_EQ(topics[1].Text, "1. 年を入れる\n2. 押す\n\n語\n　　説明");
}

TEST(HelpTopicsTest, TheProgramsHelpFileHasItsTopics) {
    std::ifstream in(SJ_SOURCE_DIR "/help/fromv075tov08.HLP", std::ios::binary);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<THelpTopic> topics = HelpTopicsFromHtml(html);
    ASSERT_EQ(topics.size(), 11u);
    EXPECT_EQ(topics[0].Title, "このプログラムについて");
    for (const THelpTopic& topic : topics) {
        EXPECT_FALSE(topic.Text.empty()) << topic.Title;
        // No tag is left over; a "<" of the text itself (<タブ>, "< >" in a list of characters)
        // is followed by no ASCII letter and no slash.
        for (size_t at = topic.Text.find('<'); at != std::string::npos;
             at = topic.Text.find('<', at + 1)) {
            char next = at + 1 < topic.Text.size() ? topic.Text[at + 1] : ' ';
            EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(next)) || next == '/')
                << topic.Title << ": " << topic.Text.substr(at, 20);
        }
    }
}

}  // namespace

// A file of several years: the end box offers 「すべての年を変換」, after a run of the chosen year
// and after one that found none of it; the run of every year asks once for all of them.
TEST_F(PresenterTest, TheEndBoxOffersToConvertEveryYear) {
    Offer("a.scd", Sj("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n1/2/1995\t初詣\r\n3/17\tx\r\n"));
    fs::create_directories(Dir / "1997");
    WriteBytes(Dir / "1997" / "SCD19970101.dat", Sj("前から\r\n"));
    Window.PressAllYears = true;
    Window.AnswerOfThree = QuestionAnswer::Middle;  // 追加する
    Presenter.ConvertPressed();

    EXPECT_EQ(Window.AllYearsOffers, 1);
    ASSERT_EQ(Window.Boxes.size(), 2u);
    EXPECT_NE(
        Cp932ToUtf8(Window.Boxes[0].Details).find("1995年（1件）、1997年（1件）のデータもあります"),
        std::string::npos);
    // One question, naming the year of the day file that changes.
    ASSERT_EQ(Window.Asked.size(), 1u);
    EXPECT_EQ(Window.Asked[0].Text, runmsg::ReplaceQuestion(1));
    EXPECT_EQ(Cp932ToUtf8(Window.Asked[0].Listing).rfind("1997/01/01  1行", 0), 0u)
        << Cp932ToUtf8(Window.Asked[0].Listing);
    const TBoxMessage& all = Window.Boxes[1];
    EXPECT_EQ(all.Icon, BoxIcon::Information);
    EXPECT_EQ(all.Text, runmsg::Finished());
    std::string details = Cp932ToUtf8(all.Details);
    for (const char* expected : {"1995年:\n  変換したデータ: 1件", "1996年:\n  変換したデータ: 1件",
                                 "1997年:\n  変換したデータ: 1件", "行を追加した日ファイル: 1個",
                                 "変換しなかった行（4桁の年がない）: 1行"})
        EXPECT_NE(details.find(expected), std::string::npos) << expected << "\n" << details;
    EXPECT_EQ(all.Folder, Dir.string());
    EXPECT_EQ(ReadBytes(Dir / "1995" / "SCD19950102.dat"), Sj("初詣\r\n"));
    EXPECT_EQ(ReadBytes(Dir / "1997" / "SCD19970101.dat"), Sj("前から\r\n元旦\r\n"));
    EXPECT_EQ(Presenter.State(), WindowState::Idle);
    EXPECT_EQ(Window.Captions.back(), ConvertCaption);

    // None of the chosen year: the box says which years there are, and offers them too.
    Window.Boxes.clear();
    Window.Year = "2001";
    Presenter.ConvertPressed();
    EXPECT_EQ(Window.AllYearsOffers, 2);
    ASSERT_EQ(Window.Boxes.size(), 2u);
    EXPECT_EQ(Window.Boxes[0].Text, runmsg::NoData("2001"));
    EXPECT_NE(Cp932ToUtf8(Window.Boxes[0].Details)
                  .find("1995年（1件）、1996年（1件）、1997年（1件）のデータがあります"),
              std::string::npos);
    EXPECT_EQ(Window.Boxes[1].Text, runmsg::Finished());

    // A file of one year offers nothing of the kind.
    Window.Boxes.clear();
    Offer("b.scd", "3/15/1996\tx\r\n");
    Window.Year = "1996";
    Presenter.ConvertPressed();
    EXPECT_EQ(Window.AllYearsOffers, 2);
    EXPECT_EQ(Window.Boxes.size(), 1u);
}
