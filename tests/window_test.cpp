// The main window on the offscreen platform: controls, a whole run with the file chooser and
// the message box answered by the test, what a run shows while it goes and how it is stopped,
// the year field, drops, the message boxes, the convert dialog, help, and closing during a run.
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

namespace {

// Opens in binary mode so bytes such as "\r\n" and CP932 text reach the disk unchanged, and
// truncates so an existing file is replaced, not appended to; a failed open writes nothing and
// reports nothing.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns the whole file as raw bytes; a missing or unreadable file gives an empty string, not an
// error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Source literals are UTF-8, so widget texts and expected Japanese texts are compared as QStrings
// made from them.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives the CP932 bytes of a UTF-8 literal, the form in which schedule files are written and
// message texts are compared here.
std::string Sj(const char* utf8) {
    return Utf8ToCp932(utf8);
}

// records lines of the year, spread over the days of January to March: a file of several of
// the reader's 100 KB blocks once records reaches a few thousand.
std::string Schedule(int records, const std::string& year = "1996") {
    // Record i gets month i % 3 + 1 and day i % 28 + 1: i = 0 gives "1/1/1996\t予定0 xxx…\r\n", i =
    // 29 gives "3/2/1996". The two cycles repeat together every 84 records, so 84 or more records
    // fill exactly 84 distinct day files, which is what wholeRunShowsProgressAndReports expects.
    std::string bytes;
    for (int i = 0; i < records; ++i) {
        bytes += std::to_string(i % 3 + 1) + "/" + std::to_string(i % 28 + 1) + "/" + year + "\t" +
                 Sj("予定") + std::to_string(i) + " " + std::string(20, 'x') + "\r\n";
    }
    return bytes;
}

// The records and day files a run left in folder (none when it does not exist).
std::pair<int, int> RecordsAndDays(const std::string& folder) {
    // Counts across every day file in the folder, so records are totals for the whole run, not for
    // one day.
    int records = 0, days = 0;
    // A missing folder yields {0, 0} before directory_iterator could throw on it.
    if (!fs::is_directory(folder)) return {0, 0};
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;  // the runs kept for undo
        // Only regular files count as day files; subfolders are skipped by the check above.
        ++days;
        std::string bytes = ReadFile(entry.path().string());
        // Each written record ends in a newline, so newlines summed over the files give the record
        // count.
        records += static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
    }
    return {records, days};
}

// The caller owns the returned QMimeData; each path becomes one local-file URL, in the given
// order.
QMimeData* FilesMime(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Drags paths onto the window and drops them where the window accepts it; true when accepted.
bool DropFiles(QWidget& window, const QStringList& paths) {
    // The mime data stays owned here and outlives both events, and is freed when the function
    // returns.
    std::unique_ptr<QMimeData> mime(FilesMime(paths));
    // Both events use the window's centre, the point a user would drop on.
    QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A refused drag-enter sends no drop, as a real drag stops there; the result is then false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    // True only when the window accepted both the enter and the drop.
    return drop.isAccepted();
}

}  // namespace

// Receives the URLs the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    // Every URL handed to Open, in order, so a test can compare the whole list with what it
    // expects.
    QList<QUrl> Opened;
  public slots:
    // Registered by name through QDesktopServices::setUrlHandler("file", &catcher, "Open"), so the
    // slot's name must stay "Open".
    void Open(const QUrl& url) { Opened << url; }
};

// Runs every private slot as a test case with a fresh temporary directory; the fields below
// collect what the form's hooks report and are cleared in init.
class WindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir* Dir = nullptr;
    // The working directory before the test, restored in cleanup before the temporary directory is
    // deleted.
    std::string Previous;
    // Every message box the form would have shown, in order; tests read texts, icons, details and
    // folders from it.
    std::vector<TBoxMessage> Messages;
    // The text of every question asked, whether two-way or three-way.
    std::vector<std::string> Questions;
    // The answer given to every question; false also gives No, not Middle, to three-way questions.
    bool AnswerYes = true;
    // Texts passed to the exception display hook; empty means no error escaped to the top level.
    std::vector<std::string> Exceptions;
    // One entry per help request: the file and the command packed as command * 1000 + data.
    std::vector<std::pair<std::string, int>> HelpCalls;

    // The test chooses the file and reads the message box; every hook call is a tick of the
    // run's clock.
    void Answer(TForm1& form, const std::string& file) {
        // An absolute path inside the temporary directory, so the choice holds whatever the
        // current directory is when the run reads it.
        std::string path = Dir->filePath(QString::fromStdString(file)).toStdString();
        // No dialog opens: every convert click gets this path at once.
        form.ChooseFile = [path] { return std::optional<std::string>(path); };
        form.ShowMessage = [this](const TBoxMessage& message) { Messages.push_back(message); };
        // Records the box and declines the undo it offers, so the run's changes stay.
        form.ShowMessageOfferingUndo = [this](const TBoxMessage& message) {
            Messages.push_back(message);
            return false;
        };
        // The other two arguments are ignored; only the question text is kept.
        form.Ask = [this](const std::string& text, const char*, const char*) {
            Questions.push_back(text);
            return AnswerYes;
        };
        form.AskOfThree = [this](const TQuestion& question) {
            Questions.push_back(question.Text);
            // Only Yes or No come back from here, never Middle.
            return AnswerYes ? QuestionAnswer::Yes : QuestionAnswer::No;
        };
        // Tests that need a real interval set RunView.Interval after calling Answer, as
        // refreshesOnTheClockNotPerRecord does; set before, it would be reset to zero here.
        form.RunView.Interval = 0ms;
    }

    // Just the texts of the messages, for comparing whole sequences at once.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const TBoxMessage& message : Messages) texts.push_back(message.Text);
        return texts;
    }

  private slots:
    // Installed once for the whole program, so the file dialog's キャンセル and other Qt texts are
    // Japanese in every test.
    void initTestCase() { QVERIFY(InstallJapaneseQtTexts(*QCoreApplication::instance())); }

    // Each test gets an empty temporary directory as its current directory, so relative names such
    // as "old.scd" and "1996" are created there.
    void init() {
        Dir = new QTemporaryDir();
        Previous = fs::current_path().string();
        fs::current_path(Dir->path().toStdString());
        Messages.clear();
        Questions.clear();
        AnswerYes = true;
        Exceptions.clear();
        HelpCalls.clear();
        // Clears a hook left by an earlier test whose lambda captured that test's locals by
        // reference.
        SetProcessMessagesHook(nullptr);
        SetExceptionDisplayHook([this](const std::string& text) { Exceptions.push_back(text); });
        // Help is recorded instead of shown; command * 1000 + data keeps each command-and-data
        // pair distinct as long as data stays below 1000.
        SetHelpHook([this](const std::string& file, int command, long data) {
            HelpCalls.emplace_back(file, command * 1000 + static_cast<int>(data));
            return true;
        });
    }

    void cleanup() {
        // The current directory moves back first, so the temporary directory is not in use when it
        // is removed.
        fs::current_path(Previous);
        delete Dir;
        // The hook captures the finished test's locals, so it must not survive into the next test.
        SetProcessMessagesHook(nullptr);
    }

    // One row per named widget; an empty hint expects no tooltip, and the text is checked only for
    // labels, push buttons and spin edits.
    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Label1") << "Label1" << U("ソルベナデータファイル変換ソフト") << "";
        QTest::newRow("Label2") << "Label2" << U("変換したい年") << "";
        QTest::newRow("Label3") << "Label3" << U("データ変換状況") << "";
        QTest::newRow("Label4") << "Label4" << U("From Version 0.75 To Version0.8") << "";
        QTest::newRow("Button1") << "Button1" << U("ﾌｧｲﾙ変換") << U("変換したいファイル選択・実行");
        QTest::newRow("Button3") << "Button3" << U("終了") << U("プログラム終了");
        QTest::newRow("ListBox1") << "ListBox1"
                                  << "" << U("変換しているデータ");
        QTest::newRow("CSpinEdit1") << "CSpinEdit1"
                                    << "1996" << U("変換したいデータの西暦年");
        QTest::newRow("ProgressBar1") << "ProgressBar1"
                                      << "" << U("変換進行状況");
        QTest::newRow("Button2") << "Button2" << U("ﾍﾙﾌﾟ") << "";
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        TForm1 form;
        // Widgets are found by object name, so renaming one breaks this test and others that look
        // it up.
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), hint);
        // The cast picks the check that fits the widget; for the list and the progress bar only
        // the tooltip is compared.
        if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), text);
        if (auto* spin = qobject_cast<TSpinEdit*>(widget)) QCOMPARE(spin->text(), text);
    }

    void windowLayoutOrderAndRanges() {
        TForm1 form;
        QCOMPARE(form.windowTitle(), QString("FromV0.75ToV0.8"));
        QCOMPARE(form.size(), QSize(526, 203));  // 657 x 254 designed at 120 pixels per inch
        // Equal minimum and maximum sizes make the window fixed in size.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(form.Button1->geometry(), QRect(434, 90, 60, 20));
        QCOMPARE(form.font().family(), U("ＭＳ Ｐゴシック"));
        QCOMPARE(form.font().pixelSize(), 12);
        QVERIFY(form.Label1->font().bold() && form.Label1->font().italic());
        QCOMPARE(form.Label4->font().family(), U("ＭＳ 明朝"));
        QVERIFY(!form.Image1->pixmap().isNull());
        QCOMPARE(form.Image1->pixmap().size(), QSize(48, 48));
        QVERIFY(!form.windowIcon().isNull());

        // Named children in the order children() lists them, which follows their creation; unnamed
        // helpers are left out.
        QStringList created;
        for (QObject* child : form.children()) {
            if (!child->objectName().isEmpty()) created << child->objectName();
        }
        QCOMPARE(created, QStringList({"Label1", "Label2", "Label3", "Label4", "Image1", "Button1",
                                       "Button3", "ListBox1", "CSpinEdit1", "ProgressBar1",
                                       "Button2", "OpenDialog1"}));

        QStringList tabs;
        // Walks the focus chain from Button1 six times, collecting the tab order of the form's own
        // named widgets.
        QWidget* w = form.Button1;
        for (int i = 0; i < 6; ++i) {
            tabs << w->objectName();
            // Skips unnamed widgets and any not directly on the form, such as the line edit inside
            // the spin edit, until the next named one.
            do w = w->nextInFocusChain();
            while (w->objectName().isEmpty() || w->parentWidget() != &form);
        }
        QCOMPARE(tabs, QStringList({"Button1", "Button3", "ListBox1", "CSpinEdit1", "ProgressBar1",
                                    "Button2"}));

        QCOMPARE(form.CSpinEdit1->minimum(), 1900);
        QCOMPARE(form.CSpinEdit1->maximum(), 2100);
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        // Before any run the bar's maximum is 0; wholeRunShowsProgressAndReports expects 1000 once
        // a run has set it.
        QCOMPARE(form.ProgressBar1->Max(), 0);
        QVERIFY(!form.Grep1.UseFuzzyCharDic());
        QVERIFY(!form.Grep1.UseSynonymDic());
        QVERIFY(!form.Grep1.Cancel);

        // When SJ_SCREENSHOT names a path, the window's picture is saved there; otherwise nothing
        // is written.
        if (const char* shot = std::getenv("SJ_SCREENSHOT"))
            form.grab().save(QString::fromLocal8Bit(shot));
    }

    // Typed or pasted, then the focus leaves: a year stays (in four ASCII digits), anything else
    // goes back to the last year - never to 1900 - and a balloon at the field says why.
    void yearFieldCorrectsOnLosingFocus_data() {
        // Rows with a problem expect the field back at 1996 and a balloon; the others expect the
        // year in four ASCII digits and no balloon.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("problem");
        QTest::newRow("not a number") << "abc"
                                      << "1996" << true;
        QTest::newRow("empty") << ""
                               << "1996" << true;
        QTest::newRow("above") << "2500"
                               << "1996" << true;
        QTest::newRow("below") << "1850"
                               << "1996" << true;
        QTest::newRow("a letter after") << "1997y"
                                        << "1996" << true;
        QTest::newRow("a dot after") << "1996."
                                     << "1996" << true;
        QTest::newRow("in range") << "1997"
                                  << "1997" << false;
        QTest::newRow("blanks around") << " 1997 "
                                       << "1997" << false;
        QTest::newRow("with nen") << U("1997年") << "1997" << false;
        QTest::newRow("full-width") << U("１９９７") << "1997" << false;
        QTest::newRow("full-width above") << U("２５００") << "1996" << true;
    }

    void yearFieldCorrectsOnLosingFocus() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(bool, problem);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Clears a balloon left by an earlier row, so the check for no balloon means something.
        QToolTip::hideText();
        form.CSpinEdit1->setFocus();
        // Setting the inner line edit's text directly is like a paste: the spin box does not
        // filter it first.
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(typed);
        form.Button1->setFocus();  // the year field loses the focus
        QCOMPARE(form.CSpinEdit1->text(), after);
        // The value must follow the corrected text, so text and value never disagree after the
        // focus leaves.
        QCOMPARE(form.CSpinEdit1->value(), after.toInt());
        if (problem) {
            // QTRY because the balloon may appear only after events run; the text is the one
            // YearProblem gives for the typed text with 1996 as the last year.
            QTRY_COMPARE(QToolTip::text(),
                         QString::fromStdString(YearProblem(typed.toStdString(), 1996)));
        } else {
            // Gives a balloon time to appear before checking that none did.
            QTest::qWait(50);
            QVERIFY(QToolTip::text().isEmpty());
        }
    }

    // Every run takes the checked year: a field holding a year in any accepted form converts
    // into that year's folder; a field holding no year starts no run (no dialog, no folder) and
    // goes back to the last year - the button's run and a drop alike.
    void runsTakeTheCheckedYear_data() {
        // An empty folder means no run may start; any other value is the folder the run must fill.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("folder");
        QTest::newRow("ASCII") << "1997"
                               << "1997";
        QTest::newRow("blanks around") << " 1997 "
                                       << "1997";
        QTest::newRow("full-width") << U("１９９７") << "1997";
        QTest::newRow("ideographic spaces") << U("　１９９７　") << "1997";
        QTest::newRow("mixed widths") << U("1９9７") << "1997";
        QTest::newRow("with nen") << U("1997年") << "1997";
        QTest::newRow("leading zero") << "01997"
                                      << "1997";
        QTest::newRow("below the range") << "1899"
                                         << "";
        QTest::newRow("sign") << "+1997"
                              << "";
        QTest::newRow("dot") << "1997."
                             << "";
        QTest::newRow("blank inside") << "19 97"
                                      << "";
        QTest::newRow("letters") << "abc"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void runsTakeTheCheckedYear() {
        QFETCH(QString, field);
        QFETCH(QString, folder);
        // Ten records of 1997 and ten of 1996, so whichever year the field holds, its folder gets
        // exactly ten records.
        WriteFile("old.scd", Schedule(10, "1997") + Schedule(10, "1996"));
        // Each row runs twice in the same directory, first by button and then by drop; the second
        // pass finds the first pass's folder, and the entry count still comes to two.
        for (bool drop : {false, true}) {
            TForm1 form;
            Answer(form, "old.scd");
            int dialogs = 0;
            // Replaces the chooser Answer set so dialog openings are counted; the other hooks from
            // Answer stay.
            form.ChooseFile = [&, path = Dir->filePath("old.scd").toStdString()] {
                ++dialogs;
                return std::optional<std::string>(path);
            };
            form.CSpinEdit1->findChild<QLineEdit*>()->setText(field);
            if (drop) {
                // A drop goes straight to the presenter with the path, so no dialog is expected.
                form.Presenter.FileDropped(Dir->filePath("old.scd").toStdString());
            } else {
                form.Button1Click();
            }
            // Only the button with an accepted year opens the dialog; a drop never does, and a
            // rejected year stops before it.
            QCOMPARE(dialogs, folder.isEmpty() || drop ? 0 : 1);
            if (folder.isEmpty()) {
                QVERIFY(Messages.empty());
                QCOMPARE(form.CSpinEdit1->text(), QString("1996"));
                // The field reverts to 1996, yet no 1996 folder is made: the reverted year does
                // not start a run.
                QVERIFY(!fs::exists("1996"));
            } else {
                QCOMPARE(MessageTexts().back(), runmsg::Finished());
                QCOMPARE(RecordsAndDays(folder.toStdString()).first, 10);
                QCOMPARE(form.CSpinEdit1->text(), folder);
            }
            // Counts every entry in the current directory, showing the run left nothing else
            // behind.
            QCOMPARE(static_cast<int>(
                         std::distance(fs::directory_iterator("."), fs::directory_iterator())),
                     folder.isEmpty() ? 1 : 2);  // old.scd and the year's folder, nothing else
        }
    }

    // A multi-block file: while it runs, the bar shows a growing part of the file read, the
    // status list a record, the convert button 「中止」, and a drop is refused; at the end the
    // message with its figures, then an empty list and bar.
    void wholeRunShowsProgressAndReports() {
        const int records = 12000;  // about 500 KB
        // The last line is of 1997: it is not converted and no 1997 folder may appear.
        std::string bytes = Schedule(records) + "1/1/1997\t" + Sj("元旦") + "\r\n";
        WriteFile("old.scd", bytes);
        TForm1 form;
        form.show();
        Answer(form, "old.scd");
        int chooserCalls = 0;
        // Wraps the chooser Answer set so the number of dialog openings can be checked.
        auto choose = form.ChooseFile;
        form.ChooseFile = [&] {
            ++chooserCalls;
            return choose();
        };
        std::vector<int> progress;
        std::vector<QString> status;
        QStringList buttonTexts;
        bool dropAccepted = false;
        // At each tick the hook samples the bar, the status line and the button, and tries a drop,
        // which must be refused while the run goes on.
        SetProcessMessagesHook([&] {
            progress.push_back(form.ProgressBar1->value());
            if (form.ListBox1->count() == 1) status.push_back(form.ListBox1->item(0)->text());
            buttonTexts << form.Button1->text();
            // Or-ed together, so a single accepted drop anywhere in the run fails the test.
            dropAccepted |= DropFiles(form, {Dir->filePath("old.scd")});
        });
        // A real mouse click, so the button's clicked signal path is what starts the run.
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(chooserCalls, 1);
        QVERIFY(!dropAccepted);
        // The maximum set for the run stays 1000 afterwards, while the value goes back to 0.
        QCOMPARE(form.ProgressBar1->Max(), 1000);
        // Sorted samples mean the bar never moves backwards during a run.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // A sample strictly between 100 and 900 shows the bar moving through the file, not jumping
        // from start to end.
        QVERIFY(std::any_of(progress.begin(), progress.end(),
                            [](int p) { return p > 100 && p < 900; }));
        QVERIFY(!status.empty());
        QVERIFY(status.back().startsWith(U("予定")));
        // More than two ticks, so the button text was seen during the run and not only at its
        // edges.
        QVERIFY(buttonTexts.size() > 2);
        QVERIFY(std::all_of(buttonTexts.begin(), buttonTexts.end(),
                            [](const QString& text) { return text == U("中止"); }));

        QCOMPARE(Messages.size(), size_t{1});
        QCOMPARE(Messages[0].Text, runmsg::Finished());
        QVERIFY(Messages[0].Icon == BoxIcon::Information);
        // The message names the folder by its canonical path.
        QCOMPARE(Messages[0].Folder, fs::canonical("1996").string());
        // 84 day files, the number of distinct month-and-day pairs Schedule makes from 12000
        // records.
        QCOMPARE(RecordsAndDays("1996"), std::make_pair(records, 84));
        QVERIFY(!fs::exists("1997"));
        QCOMPARE(form.ListBox1->count(), 0);  // after the run
        QCOMPARE(form.ProgressBar1->value(), 0);
        QCOMPARE(form.Button1->text(), U("ﾌｧｲﾙ変換"));
        QVERIFY(!form.RunInProgress());
    }

    // However often the search lets messages through, the window refreshes and runs its event
    // loop once per interval of its clock, and its widgets change only then. The clock here
    // moves 10 ms each time it is read: a tick every fourth read.
    void refreshesOnTheClockNotPerRecord() {
        WriteFile("old.scd", Schedule(20000));  // 8 blocks: the search asks at least 8 times
        TForm1 form;
        form.show();
        Answer(form, "old.scd");
        // Set after Answer, which had made the interval zero.
        form.RunView.Interval = 40ms;
        // The clock starts at its epoch; each read advances it 10 ms and returns the new time.
        TPacedView::Clock::time_point now{};
        int clockReads = 0;
        form.RunView.Now = [&] {
            ++clockReads;
            return now += 10ms;
        };
        int ticks = 0;
        SetProcessMessagesHook([&] { ++ticks; });
        // Counts every change of the bar's value, to compare with the number of ticks.
        QSignalSpy bar(form.ProgressBar1, &QProgressBar::valueChanged);
        int listChanges = 0;
        // Changed rows and inserted rows both count as list updates.
        connect(form.ListBox1->model(), &QAbstractItemModel::dataChanged, [&] { ++listChanges; });
        connect(form.ListBox1->model(), &QAbstractItemModel::rowsInserted, [&] { ++listChanges; });
        form.Button1Click();

        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Finished()});
        QVERIFY(ticks >= 1);
        // With 10 ms per read and a 40 ms interval, a tick falls every fourth read after the
        // first: 13 reads give (13 - 1) / 4 = 3 ticks.
        QCOMPARE(ticks, (clockReads - 1) / 4);  // the first read starts the run
        QVERIFY(bar.count() <= ticks + 3);      // the ticks, the start, the end, the reset
        QVERIFY(listChanges <= ticks + 2);
    }

    // The year is taken as the run starts: typing into the field meanwhile changes neither the
    // folder nor the no-data message.
    void yearTakenOnceAtTheStart_data() {
        // field is what the year field holds, lineYear the year of every line in the file, folder
        // the folder expected, or empty when no records match.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("lineYear");
        QTest::addColumn<QString>("folder");
        QTest::newRow("records") << "1996"
                                 << "1996"
                                 << "1996";
        QTest::newRow("full-width field") << U("１９９６") << "1996"
                                          << "1996";
        QTest::newRow("blank before") << " 1996"
                                      << "1996"
                                      << "1996";
        QTest::newRow("no data") << "1996"
                                 << "1995"
                                 << "";
    }

    void yearTakenOnceAtTheStart() {
        QFETCH(QString, field);
        QFETCH(QString, lineYear);
        QFETCH(QString, folder);
        // 16000 records span several reader blocks, so the hook runs enough times to type every
        // value.
        WriteFile("old.scd", Schedule(16000, lineYear.toStdString()));
        TForm1 form;
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(field);
        Answer(form, "old.scd");
        const QStringList typing = {"1", "19", "199", "1997"};
        int typed = 0;
        // Each tick types the next of four partial years in turn, cycling through the list.
        SetProcessMessagesHook([&] {
            form.CSpinEdit1->findChild<QLineEdit*>()->setText(typing[typed++ % typing.size()]);
        });
        form.Button1Click();

        // At least one full cycle was typed while the run went on.
        QVERIFY(typed >= static_cast<int>(typing.size()));
        // Neither a typed value nor the untrimmed field became a folder name.
        for (const char* other : {"1", "19", "199", "1997", " 1996"}) QVERIFY(!fs::exists(other));
        if (folder.isEmpty()) {
            QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::NoData("1996")});
        } else {
            QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Finished()});
            QCOMPARE(RecordsAndDays(folder.toStdString()).first, 16000);
        }
    }

    // The 「中止」 button and Esc stop the search; the records converted so far are written, and
    // the message says how many.
    void stopByButtonOrEsc_data() {
        // Three ways to stop: a mouse click, Esc on the window, and Return on the focused button.
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Enter on the button") << "Enter";
    }

    void stopByButtonOrEsc() {
        QFETCH(QString, how);
        const int records = 8000;
        WriteFile("old.scd", Schedule(records));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Answer(form, "old.scd");
        bool stopped = false;
        SetProcessMessagesHook([&] {
            // Waits until 500 records have been converted, then stops exactly once.
            if (stopped || form.ConvertedTexts.size() < 500) return;
            stopped = true;
            // While the run goes on, the convert button reads 中止.
            QCOMPARE(form.Button1->text(), U("中止"));
            if (how == "button") {
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            } else if (how == "Esc") {
                QTest::keyClick(&form, Qt::Key_Escape);
            } else {
                // The Return case needs the focus on the button before the key is sent to it.
                form.Button1->setFocus();
                QTest::keyClick(form.Button1, Qt::Key_Return);
            }
        });
        form.Button1Click();

        QVERIFY(stopped);
        QVERIFY(!fs::exists("1996"));  // a stopped run changes nothing
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Cancelled()});
        // A stopped run is reported with the information icon, not the error icon.
        QVERIFY(Messages[0].Icon == BoxIcon::Information);
        QCOMPARE(form.Button1->text(), U("ﾌｧｲﾙ変換"));
        QVERIFY(!form.RunInProgress());
    }

    // Enter presses the focused button, as Space does.
    void enterPressesTheFocusedButton_data() {
        // The key is stored as an int and cast back to Qt::Key in the test.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("convert, Return") << "Button1" << int(Qt::Key_Return);
        QTest::newRow("convert, keypad Enter") << "Button1" << int(Qt::Key_Enter);
        QTest::newRow("help") << "Button2" << int(Qt::Key_Return);
        QTest::newRow("exit") << "Button3" << int(Qt::Key_Return);
    }

    void enterPressesTheFocusedButton() {
        QFETCH(QString, button);
        QFETCH(int, key);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        int dialogs = 0;
        // The chooser returns nothing, as if the dialog were cancelled, and counts how often it
        // was called.
        form.ChooseFile = [&] {
            ++dialogs;
            return std::optional<std::string>();
        };
        form.ShowMessage = [this](const TBoxMessage& message) { Messages.push_back(message); };
        form.ShowMessageOfferingUndo = [this](const TBoxMessage& message) {
            Messages.push_back(message);
            return false;
        };
        auto* target = form.findChild<QPushButton*>(button);
        target->setFocus();
        // The key goes to the focused button itself, as a user's keypress would.
        QTest::keyClick(target, Qt::Key(key));
        // Only the convert button opens the dialog, only the help button asks for help, and only
        // the exit button hides the window.
        QCOMPARE(dialogs, button == "Button1" ? 1 : 0);
        QCOMPARE(HelpCalls.size(), size_t{button == "Button2" ? 1u : 0u});
        QCOMPARE(form.isVisible(), button != "Button3");
    }

    // A dropped .scd file is converted as if it had been chosen in the dialog; anything else
    // is refused.
    void dropAScdFile_data() {
        // Two files are refused even when both are .scd: only a single file converts.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("converted");
        QTest::newRow("one .scd file") << QStringList{"old.scd"} << true;
        QTest::newRow("upper-case extension") << QStringList{"OLD.SCD"} << true;
        QTest::newRow("a text file") << QStringList{"old.txt"} << false;
        QTest::newRow("two files") << QStringList{"old.scd", "OLD.SCD"} << false;
    }

    void dropAScdFile() {
        QFETCH(QStringList, files);
        QFETCH(bool, converted);
        QStringList paths;
        for (const QString& file : files) {
            // Each file holds ten 1996 records; for the upper-case row this is OLD.SCD on a
            // case-sensitive file system.
            WriteFile(file.toStdString(), Schedule(10));
            paths << Dir->filePath(file);
        }
        TForm1 form;
        form.show();
        // Answer sets the message hooks; the chooser is then replaced so any dialog opening fails
        // the test.
        Answer(form, "never.scd");
        form.ChooseFile = [] {
            QTest::qFail("the dialog opened", __FILE__, __LINE__);
            return std::optional<std::string>();
        };
        QCOMPARE(DropFiles(form, paths), converted);
        // QTRY because the conversion can start after the drop returns, through the event loop.
        QTRY_COMPARE(Messages.size(), size_t{converted ? 1u : 0u});
        // The day file for 1 January 1996, as the run names it.
        QCOMPARE(fs::exists("1996/SCD19960101.dat"), converted);
        if (converted) QCOMPARE(Messages[0].Text, runmsg::Finished());
    }

    // The end message: the run's own text, then the records and day files written, the folder,
    // and the lines of other years; failures with the error icon.
    void endOfRunMessage_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("otherYears");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("details");
        const QString folder = "/home/u/1996";
        QTest::newRow("converted")
            << int(RunResult::Converted) << 1203 << 311 << 4 << false
            << U("変換したデータ: 1,203件（日ファイル 311個）\n保存先: /home/u/1996\n"
                 "ほかの年の行: 4行（変換していません）");
        QTest::newRow("no data, other years") << int(RunResult::NoData) << 0 << 0 << 2 << false
                                              << U("ほかの年の行: 2行（変換していません）");
        QTest::newRow("no data") << int(RunResult::NoData) << 0 << 0 << 0 << false << "";
        // A run that did not finish changed nothing: it has no figures but the lines of other
        // years.
        QTest::newRow("stopped") << int(RunResult::Cancelled) << 0 << 0 << 1 << false
                                 << U("ほかの年の行: 1行（変換していません）");
        QTest::newRow("failed at once") << int(RunResult::Failed) << 0 << 0 << 0 << true << "";
    }

    void endOfRunMessage() {
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(int, days);
        QFETCH(int, otherYears);
        QFETCH(bool, error);
        QFETCH(QString, details);
        // The outcome is built by hand, so the message is tested apart from any run; Folder is set
        // only when records were converted.
        RunOutcome outcome;
        outcome.Result = static_cast<RunResult>(result);
        outcome.Message = "main text";
        outcome.Count = count;
        outcome.DayFiles = days;
        outcome.OtherYearLines = otherYears;
        outcome.Folder = count > 0 ? "/home/u/1996" : "";
        TBoxMessage message = EndOfRunMessage(outcome);
        QCOMPARE(message.Text, std::string("main text"));
        // Details come back in CP932 and are compared as text after conversion.
        QCOMPARE(QString::fromStdString(Cp932ToUtf8(message.Details)), details);
        QCOMPARE(message.Icon == BoxIcon::Error, error);
        QCOMPARE(message.Folder, outcome.Folder);
    }

    // The box itself: titled with the window's caption, centred on the window, within 800 x 600
    // even for a long message, and its 「フォルダーを開く」 opens the folder.
    void messageBoxPlacementAndFolderButton() {
        TForm1 form;
        // Centres the window on the screen, so the box has room to be centred on it.
        form.move(form.screen()->availableGeometry().center() - form.rect().center());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fs::create_directory("1996");
        std::string folder = fs::canonical("1996").string();
        RunOutcome outcome;
        outcome.Result = RunResult::Failed;
        // A path over 150 characters long makes the text long enough to test the 800 x 600 limit.
        outcome.Message = runmsg::FileNotRead("/home/" + std::string(150, 'a') + "/old.scd", EIO) +
                          "\n" + runmsg::NotFinished();
        outcome.Count = 3;
        outcome.DayFiles = 2;
        outcome.Folder = folder;
        TBoxMessage message = EndOfRunMessage(outcome);

        std::unique_ptr<QMessageBox> box = MakeMessageBox(message, &form);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->windowTitle(), U("FromV0.75ToV0.8"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QVERIFY(box->width() <= 800 && box->height() <= 600);
        // The box is wide enough for its title plus 100 pixels, so the caption is not cut off.
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100);
        QPoint offset = box->geometry().center() - form.geometry().center();
        // Centres may differ by up to 4 pixels in total, allowing for rounding.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QString("offset %1,%2").arg(offset.x()).arg(offset.y())));
        // Exactly two buttons: OK and OpenFolder.
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(box->button(QMessageBox::Ok) != nullptr);
        QCOMPARE(box->findChild<QPushButton*>("OpenFolder")->text(), U("フォルダーを開く"));
        // The first box is destroyed before the second part shows a new one.
        box.reset();

        // The previous check is returned and restored after, so other tests see the real one.
        auto previousCheck = SetFolderHandlerCheck([] { return true; });
        UrlCatcher catcher;
        // file: URLs go to the catcher instead of the desktop, so no program is started.
        QDesktopServices::setUrlHandler("file", &catcher, "Open");
        // A zero timer fires once the modal box's own event loop runs, and clicks its OpenFolder
        // button.
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (shown) shown->findChild<QPushButton*>("OpenFolder")->click();
        });
        // Blocks until the box closes, which the timer above brings about.
        ShowMessageBox(message, &form);
        QDesktopServices::unsetUrlHandler("file");
        SetFolderHandlerCheck(previousCheck);
        QCOMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder))});
    }

    // The question before a run changes day files: its three answers, 「詳細」 with the list of
    // the day files that change (then the question again), and Esc for キャンセル; the end box
    // of a run that changed day files offers 「元に戻す」.
    void threeWayQuestionAndUndoButton() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TQuestion question{Sj("question"), "置き換える", "キャンセル", "追加する",
                           Sj("1996/01/01  1行 → 置き換える: 1行、追加する: 2行\n")};
        struct Row {
            const char* press;
            QuestionAnswer expected;
        } rows[] = {{"Yes", QuestionAnswer::Yes},
                    {"Middle", QuestionAnswer::Middle},
                    {"No", QuestionAnswer::No},
                    {"Esc", QuestionAnswer::No}};
        for (const Row& row : rows) {
            QStringList buttons;
            QString listing;
            // First call: records the button texts, queues the listing reader, and clicks 詳細; once
            // the listing closes it runs again and presses the row's answer.
            std::function<void()> answer = [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                if (buttons.isEmpty()) {
                    for (QAbstractButton* button : box->buttons()) buttons << button->text();
                    // 「詳細」 first: the listing, then the question again.
                    QTimer::singleShot(0, [&] {
                        QWidget* modal = QApplication::activeModalWidget();
                        if (auto* text = modal->findChild<QPlainTextEdit*>("ListingText"))
                            listing = text->toPlainText();
                        modal->close();
                        // Queued again, so the question shown after the listing gets answered.
                        QTimer::singleShot(0, answer);
                    });
                    box->findChild<QPushButton*>("Details")->click();
                    return;
                }
                // Esc must give No, the same answer as キャンセル.
                if (std::string(row.press) == "Esc") {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else {
                    box->findChild<QPushButton*>(row.press)->click();
                }
            };
            QTimer::singleShot(0, answer);
            // AskThreeWay blocks until the queued answer closes the box.
            QCOMPARE(AskThreeWay(question, &form), row.expected);
            QVERIFY(buttons.contains(U("置き換える")) && buttons.contains(U("追加する")) &&
                    buttons.contains(U("キャンセル")) && buttons.contains(U("詳細")));
            QCOMPARE(listing, U("1996/01/01  1行 → 置き換える: 1行、追加する: 2行\n"));
        }

        // A message with no details, folder or listing, so only OK and 元に戻す are needed.
        TBoxMessage message{BoxIcon::Information, runmsg::Finished(), {}, {}, {}};
        for (bool undo : {true, false}) {
            // Clicking 元に戻す must return true; OK must return false.
            QTimer::singleShot(0, [undo] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                QCOMPARE(box->findChild<QPushButton*>("Undo")->text(), U("元に戻す"));
                if (undo) {
                    box->findChild<QPushButton*>("Undo")->click();
                } else {
                    box->button(QMessageBox::Ok)->click();
                }
            });
            QCOMPARE(ShowMessageBoxOfferingUndo(message, &form), undo);
        }
    }

    // No program for folders: the user is told, nothing is started.
    void openFolderFailsVisibly() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // With PATH set to the empty temporary directory the lookup can find nothing; PATH is put
        // back right after.
        QByteArray path = qgetenv("PATH");
        qputenv("PATH", QByteArray(Dir->path().toUtf8()));  // no xdg-mime here
        bool found = FolderHandlerExists();
        qputenv("PATH", path);
        QVERIFY(!found);

        // The check is forced to say no handler exists, and the catcher proves nothing was opened.
        auto previousCheck = SetFolderHandlerCheck([] { return false; });
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "Open");
        QString shown;
        // Reads the box's text and accepts it, so OpenFolder can return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            shown = box->text();
            box->accept();
        });
        OpenFolder(Dir->path().toStdString(), &form);
        QDesktopServices::unsetUrlHandler("file");
        SetFolderHandlerCheck(previousCheck);
        QVERIFY(catcher.Opened.isEmpty());
        QVERIFY2(shown.startsWith(U("フォルダー「") + Dir->path() + U("」を開けませんでした")),
                 qPrintable(shown));
    }

    // A finished run asks before it replaces day files whose content changes; 「キャンセル」
    // writes nothing. The same file again asks nothing.
    void replaceQuestion() {
        // b.scd changes 1 January, repeats 2 January unchanged and adds 3 January, so exactly one
        // existing day file would change.
        WriteFile("a.scd", "1/1/1996\ta\r\n1/2/1996\tb\r\n");
        WriteFile("b.scd", "1/1/1996\tA\r\n1/2/1996\tb\r\n1/3/1996\tc\r\n");
        TForm1 form;
        Answer(form, "a.scd");
        // The first run writes new files and the same file again changes nothing, so neither run
        // asks.
        form.Button1Click();
        form.Button1Click();  // the same again
        QVERIFY(Questions.empty());

        Answer(form, "b.scd");
        // Declines the replacement: nothing of b.scd is written.
        AnswerYes = false;
        form.Button1Click();
        QCOMPARE(Questions, std::vector<std::string>{Sj(
                                "1個の日ファイルが既にあり、内容が変わります。置き換えますか？")});
        QCOMPARE(Messages.back().Text, runmsg::ReplaceDeclined());
        // 1 January keeps a.scd's content, and the new 3 January file is not created.
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("a\r\n"));
        QVERIFY(!fs::exists("1996/SCD19960103.dat"));

        AnswerYes = true;
        form.Button1Click();
        // Running b.scd again asks once more, and this time Yes replaces the file.
        QCOMPARE(Questions.size(), size_t(2));
        QCOMPARE(Messages.back().Text, runmsg::Finished());
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("A\r\n"));
        QVERIFY(Cp932ToUtf8(Messages.back().Details).find("置き換えた日ファイル: 1個") !=
                std::string::npos);
    }

    // A failed run's message lists every line that would stop a run, and 「詳細」 shows it.
    void detailsListEveryStoppingLine() {
        WriteFile("bad.scd", "1/1/1996\ta\r\n2/30/1996\tb\r\n1/2/1996\tc\r\nx/1/1996\td\r\n");
        TForm1 form;
        Answer(form, "bad.scd");
        form.Button1Click();
        QCOMPARE(Messages.size(), size_t(1));
        QString listing = QString::fromStdString(Cp932ToUtf8(Messages[0].Listing));
        QVERIFY2(listing.startsWith(U("2行目: ")) &&
                     listing.contains(U("\n　「2/30/1996<TAB>b」\n4行目: ")),
                 qPrintable(listing));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList seen;
        // Steps through the modals in turn: on the message it clicks 詳細, on the listing it records
        // the text and accepts it, on the message again it accepts.
        std::function<void()> step = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            seen << modal->objectName();
            auto* details = modal->findChild<QPushButton*>("Details");
            // Only the first message box opens the listing; the second time it is simply accepted.
            if (details != nullptr && seen.size() == 1) {
                QTimer::singleShot(0, step);
                details->click();
            } else if (modal->objectName() == "Listing") {
                seen << modal->findChild<QPlainTextEdit*>("ListingText")->toPlainText();
                QTimer::singleShot(0, step);
                qobject_cast<QDialog*>(modal)->accept();
            } else {
                qobject_cast<QDialog*>(modal)->accept();
            }
        };
        QTimer::singleShot(0, step);
        ShowMessageBox(Messages[0], &form);
        QCOMPARE(seen.size(), 4);  // the message, the listing (and its text), the message again
        QCOMPARE(seen[1], QString("Listing"));
        QCOMPARE(seen[2], listing);
    }

    // While another run writes into the year folder the run waits and says so; 「中止」 ends the
    // wait with nothing written.
    void waitForAnotherRunAndCancel() {
        WriteFile("a.scd", "1/1/1996\ta\r\n");
        fs::create_directory("1996");
        // An exclusive flock on the year folder, as another run writing into it would hold, so
        // this run has to wait.
        int held = open("1996", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QCOMPARE(flock(held, LOCK_EX), 0);
        TForm1 form;
        Answer(form, "a.scd");
        QString status;
        SetProcessMessagesHook([&] {
            if (form.ListBox1->count() == 1 && status.isEmpty()) {
                status = form.ListBox1->item(0)->text();
                // While waiting, the convert button reads 中止, and a second click ends the wait.
                form.Button1Click();  // 「中止」
            }
        });
        form.Button1Click();
        // The lock is released only after the run has returned.
        close(held);
        QCOMPARE(status, U("ほかの変換の終了を待っています"));
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::WaitCancelled()});
        // The wait ended with nothing written into the folder.
        QVERIFY(fs::is_empty("1996"));
    }

    // The window's stops take nothing away: after a cancel or a close, every day file that
    // existed before the run is as it was, whether it held this file's earlier output or
    // another file's.
    void windowStopsKeepExistingDayFiles_data() {
        // Four rows: cancel or close, each after this file's own output or after another file's.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("sameFileBefore");
        for (const char* how : {"cancel", "close"}) {
            QTest::newRow((std::string(how) + ", complete earlier output").c_str()) << how << true;
            QTest::newRow((std::string(how) + ", another file's output").c_str()) << how << false;
        }
    }
    void windowStopsKeepExistingDayFiles() {
        QFETCH(QString, how);
        QFETCH(bool, sameFileBefore);
        WriteFile("long.scd", Schedule(8000));
        // The extra 3/30 line at the front makes a day file that only other.scd produces.
        WriteFile("other.scd", Schedule(100).replace(0, 0, "3/30/1996\tonly there\r\n"));
        {
            TForm1 earlier;
            Answer(earlier, sameFileBefore ? "long.scd" : "other.scd");
            earlier.Button1Click();
        }
        // Every day file's name and bytes before the stopped run, to compare with those after.
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator("1996"))
            if (entry.is_regular_file())
                before[entry.path().filename().string()] = ReadFile(entry.path().string());
        // Drops the earlier run's message, so only the second run's messages remain.
        Messages.clear();

        auto* form = new TForm1;
        // Closing deletes the form; the QPointer becomes null once it is gone.
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TForm1> alive(form);
        form->show();
        Answer(*form, "long.scd");
        bool stopped = false;
        SetProcessMessagesHook([&] {
            // Checks alive first, because closing can delete the form while ticks still come.
            if (stopped || !alive || alive->ConvertedTexts.size() < 500) return;
            stopped = true;
            if (how == "cancel") {
                alive->StopRun();
            } else {
                alive->close();
            }
        });
        form->Button1Click();
        QVERIFY(stopped);
        // A cancelled form stays open and is deleted here; a closed one deletes itself.
        if (how == "cancel") delete form;
        // QTRY waits for the deferred deletion of the closed form.
        QTRY_VERIFY(alive.isNull());
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator("1996"))
            if (entry.is_regular_file())
                after[entry.path().filename().string()] = ReadFile(entry.path().string());
        QVERIFY(after == before);  // nothing changed, nothing added
    }

    // Closing during a run asks first; 「続ける」 lets the run finish.
    void closeQuestionContinue() {
        WriteFile("long.scd", Schedule(5000));
        TForm1 form;
        form.show();
        Answer(form, "long.scd");
        // No to 中止して終了しますか keeps the run going.
        AnswerYes = false;
        bool closed = false;
        SetProcessMessagesHook([&] {
            // Closes once, after three records, while the run is still going.
            if (form.ConvertedTexts.size() >= 3 && !closed) {
                closed = true;
                form.close();
            }
        });
        form.Button1Click();
        QCOMPARE(Questions, std::vector<std::string>{Sj("変換中です。中止して終了しますか？")});
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Finished()});
        // The window stays open after choosing to continue.
        QVERIFY(form.isVisible());
        QCOMPARE(RecordsAndDays("1996").first, 5000);
    }

    void messagesForEachEnding_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("error");
        QTest::newRow("no data") << QByteArray("1/1/1997\tx\n") << true
                                 << QByteArray::fromStdString(runmsg::NoData("1996")) << false;
        QTest::newRow("empty file")
            << QByteArray() << true << QByteArray::fromStdString(runmsg::NoData("1996")) << false;
        QTest::newRow("missing file")
            << QByteArray() << false << QByteArray() << true;  // names the path, below
        QTest::newRow("bad date") << QByteArray("1/1/1996\tok\nx 1996\n") << true
                                  << QByteArray::fromStdString(runmsg::BadRecordDate(2, "x 1996") +
                                                               "\n" + runmsg::NotFinished())
                                  << true;
    }

    void messagesForEachEnding() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QByteArray, message);
        QFETCH(bool, error);
        if (exists) WriteFile("old.scd", content.toStdString());
        // Expected text: the open failure for the full path with ENOENT.
        if (!exists) {
            message = QByteArray::fromStdString(
                runmsg::FileNotOpened(Dir->filePath("old.scd").toStdString(), ENOENT));
        }
        TForm1 form;
        Answer(form, "old.scd");
        form.Button1Click();
        QCOMPARE(MessageTexts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(Messages[0].Icon == BoxIcon::Error, error);
        // Every ending comes as a message; no exception reaches the exception display.
        QVERIFY(Exceptions.empty());
    }

    void cancelledDialogTouchesNothing() {
        // An existing day file must survive a cancelled dialog unchanged.
        fs::create_directory("1996");
        WriteFile("1996/SCD19960101.dat", "kept\r\n");
        TForm1 form;
        Answer(form, "old.scd");
        form.ChooseFile = [] { return std::optional<std::string>(); };
        form.Button1Click();
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::DialogCancelled()});
        // Compares the message with a fixed byte literal, so its exact bytes are pinned, not only
        // its equality with DialogCancelled().
        QCOMPARE(
            Messages.front().Text,
            std::string(
                "\x95\xCF\x8A\xB7\x8D\xEC\x8B\xC6\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7"));
        QVERIFY(Messages.front().Details.empty() && Messages.front().Folder.empty());
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("kept\r\n"));
        QCOMPARE(form.ProgressBar1->value(), 0);
    }

    void noPatternErrorFromTheYearField() {
        WriteFile("old.scd", "1/1/1996\tx\n");
        TForm1 form;
        form.CSpinEdit1->findChild<QLineEdit*>()->setText("+1996");  // no year: no run
        Answer(form, "old.scd");
        form.Button1Click();
        QVERIFY(Exceptions.empty());
        QVERIFY(Messages.empty());
        QVERIFY(!fs::exists("1996"));
        QVERIFY(!form.RunInProgress());
        // The rejected year goes back to 1996 and the button keeps its normal text.
        QCOMPARE(form.CSpinEdit1->text(), QString("1996"));
        QCOMPARE(form.Button1->text(), U("ﾌｧｲﾙ変換"));
    }

    // Out of memory is a message, not an abort: a run changes nothing, as after any failure;
    // elsewhere the exception display says it in Japanese.
    void outOfMemoryIsAMessage_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("during the search") << "search";
        QTest::newRow("in the slot") << "slot";
        QTest::newRow("at the top level") << "top";
    }

    void outOfMemoryIsAMessage() {
        QFETCH(QString, where);
        WriteFile("old.scd", Schedule(8000));
        TForm1 form;
        Answer(form, "old.scd");
        if (where == "search") {
            int64_t records = 0;  // every line a record: as many lines read
            SetProcessMessagesHook([&] {
                records = static_cast<int64_t>(form.ConvertedTexts.size());
                // bad_alloc thrown from the hook, after at least 100 records, stands for memory
                // running out inside the search.
                if (records >= 100) throw std::bad_alloc();
            });
            form.Button1Click();
            QVERIFY(!fs::exists("1996"));
            // The message carries the record count at the moment of the throw.
            QCOMPARE(MessageTexts(),
                     std::vector<std::string>{runmsg::OutOfMemory(records, "1996", records) + "\n" +
                                              runmsg::NotFinished()});
            QVERIFY(Messages[0].Icon == BoxIcon::Error);
            QVERIFY(Exceptions.empty());
            return;
        }
        if (where == "slot") {
            // Thrown from the chooser, outside the search, the exception reaches the exception
            // display instead of a message box.
            form.ChooseFile = []() -> std::optional<std::string> { throw std::bad_alloc(); };
            form.Button1Click();
            QVERIFY(!form.RunInProgress());
        } else {
            // Guarded returns false when the callable throws, after passing the text to the
            // exception display.
            QVERIFY(!Guarded([] { throw std::bad_alloc(); }));
        }
        QCOMPARE(Exceptions, std::vector<std::string>{runmsg::OutOfMemory()});
        QVERIFY(Messages.empty());
    }

    void closingDuringARunStopsItFirst() {
        WriteFile("long.scd", Schedule(20000));
        auto* form = new TForm1;
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TForm1> alive(form);
        form->show();
        Answer(*form, "long.scd");
        int closes = 0;
        SetProcessMessagesHook([&] {
            // closes++ == 0 closes only once; alive guards against using a form already deleted.
            if (alive && alive->ConvertedTexts.size() >= 3 && closes++ == 0) alive->close();
        });
        form->Button1Click();
        QVERIFY(Messages.empty());  // the window went away: no message about the stopped run
        QCOMPARE(Questions, std::vector<std::string>{Sj("変換中です。中止して終了しますか？")});
        QCOMPARE(closes, 1);
        QTRY_VERIFY(alive.isNull());   // closed, then deleted once the run had unwound
        QVERIFY(!fs::exists("1996"));  // the stopped run changed nothing
    }

    // A popup the dialog left open must not take the first click of the run: here the click
    // on 「中止」 reaches the button and stops the run.
    void popupLeftOpenIsClosedBeforeTheRun() {
        WriteFile("old.scd", Schedule(8000));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Answer(form, "old.scd");
        // The chooser opens this popup, as a dialog might leave one open, and the run must close
        // it first.
        QMenu popup;
        popup.addAction("completion");
        auto choose = form.ChooseFile;
        form.ChooseFile = [&] {
            popup.popup(form.mapToGlobal(QPoint(10, 10)));
            return choose();
        };
        bool popupSeen = false, clicked = false;
        SetProcessMessagesHook([&] {
            // Any popup seen at a tick fails the test.
            popupSeen |= QApplication::activePopupWidget() != nullptr;
            if (!clicked && form.ConvertedTexts.size() >= 500) {
                clicked = true;
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            }
        });
        form.Button1Click();
        QVERIFY(!popupSeen);
        QVERIFY(clicked);
        QCOMPARE(Messages.size(), size_t{1});
        QVERIFY(!fs::exists("1996"));
        QCOMPARE(Messages[0].Text, runmsg::Cancelled());
    }

    // The convert dialog (in Japanese) starts at the file named on the command line, selected;
    // after a file has been chosen (or dropped), in that file's folder.
    void convertDialogStartsWhereTheUserWas() {
        fs::create_directories("start");
        fs::create_directories("other");
        WriteFile("start/given.scd", "1/1/1996\tx\n");
        WriteFile("other/chosen.scd", "1/2/1996\ty\n");
        WriteFile("dropped.scd", "1/3/1996\tz\n");
        const QString start = Dir->filePath("start"), other = Dir->filePath("other");
        TForm1 form;
        form.show();
        form.ShowMessage = [this](const TBoxMessage& message) { Messages.push_back(message); };
        form.ShowMessageOfferingUndo = [this](const TBoxMessage& message) {
            Messages.push_back(message);
            return false;
        };
        form.SetStartFile("start/given.scd");  // relative to the current directory

        struct Seen {
            QString Folder;
            QStringList Selected;
            QString CancelText;
        };
        // Queues the dialog's answer before Button1Click opens the dialog; the timer records the
        // folder, the selection and the cancel text, then cancels or opens the given path.
        auto answerDialog = [&](Seen& seen, const QString& choose) {
            QTimer::singleShot(0, [&, choose] {
                seen.Folder = form.OpenDialog1->directory().absolutePath();
                seen.Selected = form.OpenDialog1->selectedFiles();
                auto* box = form.OpenDialog1->findChild<QDialogButtonBox*>();
                seen.CancelText = box->button(QDialogButtonBox::Cancel)->text();
                if (choose.isEmpty()) {
                    box->button(QDialogButtonBox::Cancel)->click();
                } else {
                    // Types the full path into the dialog's file-name field before pressing Open.
                    form.OpenDialog1->findChild<QLineEdit*>("fileNameEdit")->setText(choose);
                    box->button(QDialogButtonBox::Open)->click();
                }
            });
            form.Button1Click();
        };
        Seen first, second, third, fourth;
        // Order: cancel, choose other/chosen.scd, cancel, drop dropped.scd, wait for the fourth
        // message, cancel; each later dialog shows where the previous choice left it.
        answerDialog(first, "");  // cancelled: the start file stays
        answerDialog(second, other + "/chosen.scd");
        answerDialog(third, "");
        QVERIFY(DropFiles(form, {Dir->filePath("dropped.scd")}));
        QTRY_COMPARE(Messages.size(), size_t{4});
        answerDialog(fourth, "");

        QCOMPARE(first.Folder, start);
        QCOMPARE(first.Selected, QStringList{start + "/given.scd"});
        QCOMPARE(first.CancelText, U("キャンセル"));
        // The first dialog was cancelled, so the second still starts with the start file selected.
        QCOMPARE(second.Selected, QStringList{start + "/given.scd"});
        QCOMPARE(third.Folder, other);
        QVERIFY(!third.Selected.contains(start + "/given.scd"));
        QCOMPARE(fourth.Folder, Dir->path());
        QCOMPARE(MessageTexts(),
                 (std::vector<std::string>{runmsg::DialogCancelled(), runmsg::Finished(),
                                           runmsg::DialogCancelled(), runmsg::Finished(),
                                           runmsg::DialogCancelled()}));
        // Two records on two days: chosen.scd's 2 January and dropped.scd's 3 January; given.scd
        // is never converted.
        QCOMPARE(RecordsAndDays("1996"), std::make_pair(2, 2));
    }

    void helpFileFoundOrBareName() {
        // The help file beside the executable, named after it with the .HLP extension.
        std::string beside = ChangeFileExt(ExeName(), ".HLP");
        WriteFile(beside, "<h2>x</h2>");
        {
            TForm1 form;
            QCOMPARE(HelpFile(), beside);
            form.Button2Click();
            QCOMPARE(HelpCalls.size(), size_t{1});
            QCOMPARE(HelpCalls[0].first, beside);
            QCOMPARE(HelpCalls[0].second, 11000);  // HELP_FINDER with data 0

            // F1 does the same, the focus in the year field or on a button.
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // F1 is tried in the year field and on the exit button, each adding one help call.
            for (QWidget* focus : std::initializer_list<QWidget*>{form.CSpinEdit1, form.Button3}) {
                focus->setFocus();
                QTest::keyClick(focus, Qt::Key_F1);
            }
            QCOMPARE(HelpCalls.size(), size_t{3});
            QCOMPARE(HelpCalls[2].second, 11000);
        }
        fs::remove(beside);
        TForm1 form;
        // Without the file beside the program, the help file is just its bare name.
        QCOMPARE(HelpFile(), ExtractFileName(beside));
    }

    // The viewer's title names the program, and its list shows every topic title in full.
    void helpViewerListsAndShowsTopics() {
        // Reads the help file from the source tree, so the test follows its real topics.
        QFile file(QString(SJ_SOURCE_DIR) + "/help/fromv075tov08.HLP");
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto topics = ParseHelpTopics(QString::fromUtf8(file.readAll()));
        QVERIFY(topics.size() >= 4);
        QCOMPARE(topics[0].Title, U("このプログラムについて"));
        THelpViewer viewer(topics);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QCOMPARE(viewer.windowTitle(), U("FromV0.75ToV0.8 ヘルプ"));
        QCOMPARE(viewer.TopicList()->count(), static_cast<int>(topics.size()));
        for (int i = 0; i < viewer.TopicList()->count(); ++i) {
            QListWidgetItem* item = viewer.TopicList()->item(i);
            // Each title must fit the list's viewport, so none is cut off.
            int needed = viewer.TopicList()->fontMetrics().horizontalAdvance(item->text());
            QVERIFY2(needed < viewer.TopicList()->viewport()->width(), qPrintable(item->text()));
        }
        QVERIFY(viewer.width() <= 800 && viewer.height() <= 600);
        // Selecting the third topic must show a page naming SCD19960315.dat.
        viewer.TopicList()->setCurrentRow(2);
        QVERIFY(viewer.Page()->toPlainText().contains("SCD19960315.dat"));
    }

    void helpViewerNamesAMissingFile() {
        // LocateHelpFile gives an empty string when the file is found nowhere.
        QCOMPARE(LocateHelpFile("nowhere.HLP"), std::string());
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        // ShowHelp returns false for a missing file, after a box the timer accepts.
        QVERIFY(!ShowHelp("nowhere.HLP", HELP_FINDER, 0));
        QVERIFY(shown.contains("nowhere.HLP"));
        QCOMPARE(shown, MissingHelpFileMessage("nowhere.HLP"));
    }
};

// Creates the application and runs every private slot in order, each between init and cleanup; the
// moc include after it is needed for the Q_OBJECT classes defined in this file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
