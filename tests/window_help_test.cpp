// The main window on the offscreen platform: the help file and the help viewer. Shares
// tests/WindowTestSupport.h.
#include "tests/WindowTestSupport.h"

class WindowHelpTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    // Passes only if HelpFile() prefers a .HLP named after the executable and sitting beside it,
    // and falls back to the bare file name once that file is gone.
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

            // F1 does the same, the focus in the year field or on a button.
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // Two focus targets give two F1 presses, so HelpCalls grows from 1, after the button
            // click, to 3.
            for (QWidget* focus : std::initializer_list<QWidget*>{form.CSpinEdit1, form.Button3}) {
                focus->setFocus();
                QTest::keyClick(focus, Qt::Key_F1);
            }
            QCOMPARE(HelpCalls.size(), size_t{3});
            QCOMPARE(HelpCalls[2].second, 11000);
        }
        fs::remove(beside);
        TForm1 form;
        QCOMPARE(HelpFile(), ExtractFileName(beside));
    }
    // The viewer's title names the program, and its list shows every topic title in full.
    void helpViewerListsAndShowsTopics() {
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
            // A title counts as cut off when its text needs at least as many pixels as the list's
            // viewport is wide.
            int needed = viewer.TopicList()->fontMetrics().horizontalAdvance(item->text());
            QVERIFY2(needed < viewer.TopicList()->viewport()->width(), qPrintable(item->text()));
        }
        QVERIFY(viewer.width() <= 800 && viewer.height() <= 600);
        // Selecting row 2, the third topic, must load that topic's page into Page().
        viewer.TopicList()->setCurrentRow(2);
        QVERIFY(viewer.Page()->toPlainText().contains("SCD19960315.dat"));
    }
    void helpViewerNamesAMissingFile() {
        QCOMPARE(LocateHelpFile("nowhere.HLP"), std::string());
        QString shown;
        // The zero-delay timer fires inside the modal loop of the box ShowHelp opens; it records
        // the text and accepts the box so ShowHelp can return.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        // ShowHelp reports the missing file by returning false.
        QVERIFY(!ShowHelp("nowhere.HLP", HELP_FINDER, 0));
        QVERIFY(shown.contains("nowhere.HLP"));
        QCOMPARE(shown, MissingHelpFileMessage("nowhere.HLP"));
    }
};

QTEST_MAIN(WindowHelpTest)
#include "window_help_test.moc"
