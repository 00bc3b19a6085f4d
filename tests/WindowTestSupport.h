// What the window's Qt tests share: the temporary folder each test runs in, the file chooser and
// the message boxes answered by the test, the hooks that record help calls and exceptions, and
// small helpers (a schedule, the records a run left, dropping files). The tests, by subject:
// window_controls_test (controls, layout, year field, keys, drops, dialogs),
// window_run_test (a run, its progress, stopping and closing),
// window_messages_test (the message boxes and questions) and window_help_test (help).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>

#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "presenter/BoxMessage.h"
#include "presenter/YearField.h"
#include "qt/HelpViewer.h"
#include "qt/MainWindow.h"
#include "qt/ProgressBar.h"
#include "qt/QtJapanese.h"
#include "qt/SpinEdit.h"
#include "qt/WindowMessages.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

inline std::string Sj(const char* utf8) {
    return Utf8ToCp932(utf8);
}

// records lines of the year, spread over the days of January to March: a file of several of
// the reader's 100 KB blocks once records reaches a few thousand.
inline std::string Schedule(int records, const std::string& year = "1996") {
    std::string bytes;
    for (int i = 0; i < records; ++i) {
        bytes += std::to_string(i % 3 + 1) + "/" + std::to_string(i % 28 + 1) + "/" + year + "\t" +
                 Sj("予定") + std::to_string(i) + " " + std::string(20, 'x') + "\r\n";
    }
    return bytes;
}

// The records and day files a run left in folder (none when it does not exist).
inline std::pair<int, int> RecordsAndDays(const std::string& folder) {
    int records = 0, days = 0;
    if (!fs::is_directory(folder)) return {0, 0};
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;  // the runs kept for undo
        ++days;
        std::string bytes = ReadFile(entry.path().string());
        records += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    return {records, days};
}

inline QMimeData* FilesMime(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Drags paths onto the window and drops them where the window accepts it; true when accepted.
inline bool DropFiles(QWidget& window, const QStringList& paths) {
    std::unique_ptr<QMimeData> mime(FilesMime(paths));
    QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Receives the URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> Opened;
  public slots:
    void Open(const QUrl& url) { Opened << url; }
};

class WindowTestBase : public QObject {
    Q_OBJECT

  protected:
    QTemporaryDir* Dir = nullptr;
    std::string Previous;
    std::vector<TBoxMessage> Messages;
    std::vector<std::string> Questions;
    bool AnswerYes = true;
    std::vector<std::string> Exceptions;
    std::vector<std::pair<std::string, int>> HelpCalls;

    // The test chooses the file and reads the message box; every hook call is a tick of the
    // run's clock.
    void Answer(TForm1& form, const std::string& file) {
        std::string path = Dir->filePath(QString::fromStdString(file)).toStdString();
        form.ChooseFile = [path] { return std::optional<std::string>(path); };
        form.ShowMessage = [this](const TBoxMessage& message) { Messages.push_back(message); };
        form.ShowMessageOfferingUndo = [this](const TBoxMessage& message) {
            Messages.push_back(message);
            return false;
        };
        form.Ask = [this](const std::string& text, const char*, const char*) {
            Questions.push_back(text);
            return AnswerYes;
        };
        form.AskOfThree = [this](const TQuestion& question) {
            Questions.push_back(question.Text);
            return AnswerYes ? QuestionAnswer::Yes : QuestionAnswer::No;
        };
        form.RunView.Interval = 0ms;
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const TBoxMessage& message : Messages) texts.push_back(message.Text);
        return texts;
    }

  private slots:
    void initTestCase() { QVERIFY(InstallJapaneseQtTexts(*QCoreApplication::instance())); }

    void init() {
        Dir = new QTemporaryDir();
        Previous = fs::current_path().string();
        fs::current_path(Dir->path().toStdString());
        Messages.clear();
        Questions.clear();
        AnswerYes = true;
        Exceptions.clear();
        HelpCalls.clear();
        SetProcessMessagesHook(nullptr);
        SetExceptionDisplayHook([this](const std::string& text) { Exceptions.push_back(text); });
        SetHelpHook([this](const std::string& file, int command, long data) {
            HelpCalls.emplace_back(file, command * 1000 + static_cast<int>(data));
            return true;
        });
    }

    void cleanup() {
        fs::current_path(Previous);
        delete Dir;
        SetProcessMessagesHook(nullptr);
    }
};
