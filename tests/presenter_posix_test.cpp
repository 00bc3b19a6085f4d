// The window's presenter on POSIX: a FIFO chosen in the window - nobody writing to it yet, or a
// writer that sends nothing - never freezes it: the window's events keep coming while the run
// waits, and 中止 or closing the window ends the run within a second, changing nothing. Part of
// presenter_test on Linux (tests/CMakeLists.txt).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Cp932.h"
#include "presenter/WindowPresenter.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Just enough of a window: it chooses the FIFO, answers every question with its first answer,
// counts the events let through and calls OnEvents with each.
class TWaitingWindow : public IWindowView {
  public:
    std::string File;
    std::function<void()> OnEvents;
    int Ticks = 0;
    int Closes = 0;
    std::vector<TBoxMessage> Boxes;

    std::string YearText() override { return "1996"; }
    void SetYearText(const std::string&) override {}
    void ShowYearProblem(const std::string&) override {}
    std::optional<std::string> ChooseFile(const TDialogStart&) override { return File; }
    void ShowStatus(const std::string&) override {}
    void SetProgressShape(ProgressShape) override {}
    void SetProgress(int) override {}
    void SetConvertButton(const char*, const char*) override {}
    bool Ask(const TQuestion&) override { return true; }
    void ShowEndBox(const TBoxMessage& message) override { Boxes.push_back(message); }
    void LetEventsThrough() override {
        ++Ticks;
        if (OnEvents) OnEvents();
    }
    void CloseWindow() override { ++Closes; }
};

class PresenterFifoTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        SetProcessMessagesHook(nullptr);
        Presenter.Run().OutputBase = Dir.string();
        Presenter.RunView.Interval = 0ms;
    }
    void TearDown() override {
        SetProcessMessagesHook(nullptr);
        TempDirTest::TearDown();
    }

    TWaitingWindow Window;
    TWindowPresenter Presenter{Window};
};

TEST_F(PresenterFifoTest, AFifoThatSendsNothingNeitherFreezesTheWindowNorOutlivesAStop) {
    ASSERT_EQ(mkfifo("f.scd", 0666), 0);
    Window.File = (Dir / "f.scd").string();
    struct Row {
        const char* name;
        bool writer;  // a writer holds the FIFO open and sends nothing
        bool close;   // the window is closed instead of 中止
    } rows[] = {
        {"no writer, 中止", false, false},
        {"no writer, closed", false, true},
        {"silent writer, 中止", true, false},
        {"silent writer, closed", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // O_RDWR holds a writer end without waiting for a reader.
        int writer = row.writer ? open("f.scd", O_RDWR | O_NONBLOCK) : -1;
        Window.Ticks = 0;
        Window.Closes = 0;
        Window.Boxes.clear();
        Clock::time_point start = Clock::now();
        std::optional<Clock::time_point> stopped;
        Window.OnEvents = [&] {
            if (stopped || Clock::now() - start < 300ms) return;
            stopped = Clock::now();
            if (row.close)
                EXPECT_FALSE(Presenter.CloseRequested());  // it closes once the run unwound
            else
                Presenter.StopPressed();
        };
        Presenter.ConvertPressed();
        Clock::time_point end = Clock::now();
        if (writer >= 0) close(writer);

        ASSERT_TRUE(stopped.has_value()) << "the window saw no event while the run waited";
        EXPECT_GT(Window.Ticks, 2);
        EXPECT_LT(end - *stopped, 1s);
        EXPECT_FALSE(Presenter.RunInProgress());
        EXPECT_EQ(Window.Closes, row.close ? 1 : 0);
        if (!row.close) {
            ASSERT_EQ(Window.Boxes.size(), 1u);
            EXPECT_EQ(Window.Boxes[0].Text.rfind(Utf8ToCp932("変換を途中で中止しました"), 0), 0u)
                << Cp932ToUtf8(Window.Boxes[0].Text);
        }
        EXPECT_FALSE(fs::exists("1996"));
    }
}

// The FIFO still delivers what a writer sends once it comes: the wait is not taken for its end.
TEST_F(PresenterFifoTest, AWriterThatComesLateIsReadWhole) {
    ASSERT_EQ(mkfifo("f.scd", 0666), 0);
    Window.File = (Dir / "f.scd").string();
    int writer = -1;
    Clock::time_point start = Clock::now();
    Window.OnEvents = [&] {
        if (writer >= 0 || Clock::now() - start < 200ms) return;
        writer = open("f.scd", O_WRONLY | O_NONBLOCK);  // the run reads it: this does not wait
        ASSERT_GE(writer, 0);
        const std::string bytes = "3/15/1996\tmeeting\r\n";
        ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(writer);
    };
    Presenter.ConvertPressed();
    ASSERT_GE(writer, 0);
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), "meeting\r\n");
}

}  // namespace
