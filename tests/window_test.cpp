// The main window on the offscreen platform: controls, a whole run with the file chooser
// answered by the test, the messages, help, the year field, and closing during a run.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "app/ProgressBar.h"
#include "app/RunMessages.h"
#include "app/SpinEdit.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "regex/Messages.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir* Dir = nullptr;
    std::string Previous;
    std::vector<std::string> Messages;
    std::vector<std::string> Exceptions;
    std::vector<std::pair<std::string, int>> HelpCalls;

  private slots:
    void init() {
        Dir = new QTemporaryDir();
        Previous = fs::current_path().string();
        fs::current_path(Dir->path().toStdString());
        Messages.clear();
        Exceptions.clear();
        HelpCalls.clear();
        SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
        SetMessageBoxHook([this](const std::string& text) { Messages.push_back(text); });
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
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), hint);
        if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), text);
        if (auto* spin = qobject_cast<TSpinEdit*>(widget)) QCOMPARE(spin->text(), text);
    }

    void windowLayoutOrderAndRanges() {
        TForm1 form;
        QCOMPARE(form.windowTitle(), QString("FromV0.75ToV0.8"));
        QCOMPARE(form.size(), QSize(526, 203));  // 657 x 254 designed at 120 pixels per inch
        QCOMPARE(form.Button1->geometry(), QRect(434, 90, 60, 20));
        QCOMPARE(form.font().family(), U("ＭＳ Ｐゴシック"));
        QCOMPARE(form.font().pixelSize(), 12);
        QVERIFY(form.Label1->font().bold() && form.Label1->font().italic());
        QCOMPARE(form.Label4->font().family(), U("ＭＳ 明朝"));
        QVERIFY(!form.Image1->pixmap().isNull());
        QCOMPARE(form.Image1->pixmap().size(), QSize(48, 48));
        QVERIFY(!form.windowIcon().isNull());

        QStringList created;
        for (QObject* child : form.children()) {
            if (!child->objectName().isEmpty()) created << child->objectName();
        }
        QCOMPARE(created, QStringList({"Label1", "Label2", "Label3", "Label4", "Image1", "Button1",
                                       "Button3", "ListBox1", "CSpinEdit1", "ProgressBar1",
                                       "Button2", "OpenDialog1"}));

        QStringList tabs;
        QWidget* w = form.Button1;
        for (int i = 0; i < 6; ++i) {
            tabs << w->objectName();
            do w = w->nextInFocusChain();
            while (w->objectName().isEmpty() || w->parentWidget() != &form);
        }
        QCOMPARE(tabs, QStringList({"Button1", "Button3", "ListBox1", "CSpinEdit1", "ProgressBar1",
                                    "Button2"}));

        QCOMPARE(form.CSpinEdit1->minimum(), 1900);
        QCOMPARE(form.CSpinEdit1->maximum(), 2100);
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->Max(), 0);
        QVERIFY(!form.Grep1.UseFuzzyCharDic());
        QVERIFY(!form.Grep1.UseSynonymDic());
        QVERIFY(!form.Grep1.Cancel);

        if (const char* shot = std::getenv("SJ_SCREENSHOT"))
            form.grab().save(QString::fromLocal8Bit(shot));
    }

    void yearFieldCorrectsOnLosingFocus_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("not a number") << "abc"
                                      << "1900";
        QTest::newRow("empty") << ""
                               << "1900";
        QTest::newRow("above") << "2500"
                               << "2100";
        QTest::newRow("below") << "1850"
                               << "1900";
        QTest::newRow("in range") << "1997"
                                  << "1997";
    }

    void yearFieldCorrectsOnLosingFocus() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.CSpinEdit1->setFocus();
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(typed);
        form.Button1->setFocus();  // the year field loses the focus
        QCOMPARE(form.CSpinEdit1->text(), after);
    }

    void wholeRunConvertsAndReports() {
        WriteFile(
            "old.scd",
            Utf8ToCp932(
                "1/1/1996\t元旦\r\n3/15/1996\t会議\r\n3/15/1996\t歯医者\r\n1/1/1997\t元旦\r\n"));
        TForm1 form;
        form.show();
        int chooserCalls = 0;
        form.ChooseFile = [&]() -> std::optional<std::string> {
            ++chooserCalls;
            return Dir->filePath("old.scd").toStdString();
        };
        std::vector<QString> statusShown;
        std::vector<int> progressShown;
        SetProcessMessagesHook([&] {
            QCoreApplication::processEvents();
            if (form.ListBox1->count() == 1) statusShown.push_back(form.ListBox1->item(0)->text());
            progressShown.push_back(form.ProgressBar1->value());
            form.Button1Click();  // a second press during the run starts nothing
        });
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(chooserCalls, 1);
        QCOMPARE(Messages, std::vector<std::string>{runmsg::Finished()});
        QCOMPARE(ReadFile("1996/SCD19960315.dat"), Utf8ToCp932("会議\r\n歯医者\r\n"));
        QVERIFY(fs::exists("1996/SCD19960101.dat"));
        QVERIFY(!fs::exists("1997"));
        QVERIFY(std::find(statusShown.begin(), statusShown.end(), U("会議")) != statusShown.end());
        QVERIFY(std::find(progressShown.begin(), progressShown.end(), 1) != progressShown.end());
        QCOMPARE(form.ListBox1->count(), 0);  // after the run
        QCOMPARE(form.ProgressBar1->value(), 0);
        QCOMPARE(form.ProgressBar1->Max(), 3);
        QCOMPARE(form.ConvertedTexts.size(), size_t{3});
        QVERIFY(!form.RunInProgress());
    }

    void messagesForEachEnding_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no data") << QByteArray("1/1/1997\tx\n") << true
                                 << QByteArray::fromStdString(runmsg::NoData("1996"));
        QTest::newRow("empty file")
            << QByteArray() << true << QByteArray::fromStdString(runmsg::NoData("1996"));
        QTest::newRow("missing file")
            << QByteArray() << false << QByteArray();  // names the path, below
        QTest::newRow("bad date") << QByteArray("1/1/1996\tok\nx 1996\n") << true
                                  << QByteArray::fromStdString(runmsg::BadRecordDate(2, "x 1996") +
                                                               "\n" + runmsg::NotFinished(1, 1));
    }

    void messagesForEachEnding() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QByteArray, message);
        if (exists) WriteFile("old.scd", content.toStdString());
        if (!exists) {
            message = QByteArray::fromStdString(
                runmsg::FileNotOpened(Dir->filePath("old.scd").toStdString(), ENOENT));
        }
        TForm1 form;
        form.ChooseFile = [&]() -> std::optional<std::string> {
            return Dir->filePath("old.scd").toStdString();
        };
        form.Button1Click();
        QCOMPARE(Messages, std::vector<std::string>{message.toStdString()});
        QVERIFY(Exceptions.empty());
    }

    void cancelledDialogTouchesNothing() {
        fs::create_directory("1996");
        WriteFile("1996/SCD19960101.dat", "kept\r\n");
        TForm1 form;
        form.ChooseFile = [] { return std::optional<std::string>(); };
        form.Button1Click();
        QCOMPARE(Messages, std::vector<std::string>{runmsg::DialogCancelled()});
        QCOMPARE(
            Messages.front(),
            std::string(
                "\x95\xCF\x8A\xB7\x8D\xEC\x8B\xC6\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7"));
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("kept\r\n"));
        QCOMPARE(form.ProgressBar1->value(), 0);
    }

    void patternErrorReachesTheExceptionDisplay() {
        WriteFile("old.scd", "1/1/1996\tx\n");
        TForm1 form;
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(
            "+1996");  // the text as typed is the pattern
        form.ChooseFile = [&]() -> std::optional<std::string> {
            return Dir->filePath("old.scd").toStdString();
        };
        form.Button1Click();
        QCOMPARE(Exceptions, std::vector<std::string>{msg::CharOrLeftParenNeeded});
        QVERIFY(Messages.empty());
        QVERIFY(!fs::exists("1996"));
        QVERIFY(!form.RunInProgress());
    }

    void closingDuringARunStopsItFirst() {
        std::string bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += "1/" + std::to_string(i % 28 + 1) + "/1996\tline\n";
        WriteFile("long.scd", bytes);
        auto* form = new TForm1;
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TForm1> alive(form);
        form->show();
        form->ChooseFile = [&]() -> std::optional<std::string> {
            return Dir->filePath("long.scd").toStdString();
        };
        int closes = 0;
        SetProcessMessagesHook([&] {
            QCoreApplication::processEvents();
            if (alive && alive->ConvertedTexts.size() >= 3 && closes++ == 0) alive->close();
        });
        form->Button1Click();
        QVERIFY(Messages.empty());  // the window went away: no message about the stopped run
        QCOMPARE(closes, 1);
        QTRY_VERIFY(alive.isNull());  // closed, then deleted once the run had unwound
        size_t written = 0;
        for (const auto& entry : fs::directory_iterator("1996"))
            written += entry.is_regular_file() ? 1 : 0;
        QVERIFY(written >= 3 && written < 28);
    }

    void helpFileFoundOrBareName() {
        std::string beside = ChangeFileExt(ExeName(), ".HLP");
        WriteFile(beside, "<h2>x</h2>");
        {
            TForm1 form;
            QCOMPARE(HelpFile(), beside);
            form.Button2Click();
            QCOMPARE(HelpCalls.size(), size_t{1});
            QCOMPARE(HelpCalls[0].first, beside);
            QCOMPARE(HelpCalls[0].second, 11000);  // HELP_FINDER with data 0
        }
        fs::remove(beside);
        TForm1 form;
        QCOMPARE(HelpFile(), ExtractFileName(beside));
    }

    void helpViewerListsAndShowsTopics() {
        QFile file(QString(SJ_SOURCE_DIR) + "/app/help/fromv075tov08.HLP");
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto topics = ParseHelpTopics(QString::fromUtf8(file.readAll()));
        QVERIFY(topics.size() >= 4);
        QCOMPARE(topics[0].Title, U("このプログラムについて"));
        THelpViewer viewer("help", topics);
        QCOMPARE(viewer.TopicList()->count(), static_cast<int>(topics.size()));
        viewer.TopicList()->setCurrentRow(2);
        QVERIFY(viewer.Page()->toPlainText().contains("SCD19960315.dat"));
    }

    void helpViewerNamesAMissingFile() {
        QCOMPARE(LocateHelpFile("nowhere.HLP"), std::string());
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QVERIFY(!ShowHelp("nowhere.HLP", HELP_FINDER, 0));
        QVERIFY(shown.contains("nowhere.HLP"));
        QCOMPARE(shown, MissingHelpFileMessage("nowhere.HLP"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
