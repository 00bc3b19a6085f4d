// The main window on the offscreen platform: the end-of-run message boxes, their placement and
// buttons, the questions before day files change, and 「詳細」. Shares tests/WindowTestSupport.h.
#include "tests/WindowTestSupport.h"

// Several slots queue a QTimer::singleShot(0, ...) before a call that opens a modal box, so the
// callback runs inside that box's event loop and finds it through activeModalWidget().
class WindowMessagesTest : public WindowTestBase {
    Q_OBJECT

  private slots:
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
        // The count of 1203 must appear with a thousands separator, as 1,203. This is the only row
        // with records, so it is the only one with a 保存先 line.
        QTest::newRow("converted")
            << int(RunResult::Converted) << 1203 << 311 << 4 << false
            << U("変換したデータ: 1,203件（日ファイル 311個）\n保存先: /home/u/1996\n"
                 "ほかの年の行: 4行（変換していません）");
        QTest::newRow("no data, other years") << int(RunResult::NoData) << 0 << 0 << 2 << false
                                              << U("ほかの年の行: 2行（変換していません）");
        // With no records and no lines of other years, the details stay empty.
        QTest::newRow("no data") << int(RunResult::NoData) << 0 << 0 << 0 << false << "";
        // A run that did not finish changed nothing: it has no figures but the lines of other
        // years.
        QTest::newRow("stopped") << int(RunResult::Cancelled) << 0 << 0 << 1 << false
                                 << U("ほかの年の行: 1行（変換していません）");
        // Failed is the only result in these rows that expects the error icon.
        QTest::newRow("failed at once") << int(RunResult::Failed) << 0 << 0 << 0 << true << "";
    }
    void endOfRunMessage() {
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(int, days);
        QFETCH(int, otherYears);
        QFETCH(bool, error);
        QFETCH(QString, details);
        RunOutcome outcome;
        outcome.Result = static_cast<RunResult>(result);
        outcome.Message = "main text";
        outcome.Count = count;
        outcome.DayFiles = days;
        outcome.OtherYearLines = otherYears;
        // The folder is set only when records were converted, which matches the rows: only
        // "converted" expects a folder line in the details.
        outcome.Folder = count > 0 ? "/home/u/1996" : "";
        TBoxMessage message = EndOfRunMessage(outcome);
        QCOMPARE(message.Text, std::string("main text"));
        // Details are held as CP932 bytes and are converted to UTF-8 before they are compared with
        // the expected text.
        QCOMPARE(QString::fromStdString(Cp932ToUtf8(message.Details)), details);
        QCOMPARE(message.Icon == BoxIcon::Error, error);
        QCOMPARE(message.Folder, outcome.Folder);
    }
    // The box itself: titled with the window's caption, centred on the window, within 800 x 600
    // even for a long message, and its 「フォルダーを開く」 opens the folder.
    void messageBoxPlacementAndFolderButton() {
        TForm1 form;
        // Centring the form on the available screen area leaves room on every side, so the box can
        // be centred on the form without touching a screen edge.
        form.move(form.screen()->availableGeometry().center() - form.rect().center());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        fs::create_directory("1996");
        std::string folder = fs::canonical("1996").string();
        RunOutcome outcome;
        outcome.Result = RunResult::Failed;
        // A 150-character directory name makes the message long enough to test the 800 x 600 limit
        // at the next check.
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
        // The box must be at least 100 pixels wider than its title text needs.
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100);
        QPoint offset = box->geometry().center() - form.geometry().center();
        // A few pixels of difference between the two centres is tolerated.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QString("offset %1,%2").arg(offset.x()).arg(offset.y())));
        // Exactly two buttons are expected: OK and the folder button named OpenFolder.
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(box->button(QMessageBox::Ok) != nullptr);
        QCOMPARE(box->findChild<QPushButton*>("OpenFolder")->text(), U("フォルダーを開く"));
        // Destroying this non-modal box means the only message box left for the timer below is the
        // one ShowMessageBox shows.
        box.reset();

        // Forcing the folder-handler check to true makes the button try to open the folder on any
        // machine. The previous check is restored afterwards.
        auto previousCheck = SetFolderHandlerCheck([] { return true; });
        UrlCatcher catcher;
        // File URLs go to UrlCatcher's Open slot, which records them instead of starting a
        // program. The handler is removed before the assertion so it does not leak into later
        // tests.
        QDesktopServices::setUrlHandler("file", &catcher, "Open");
        QTimer::singleShot(0, [] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (shown) shown->findChild<QPushButton*>("OpenFolder")->click();
        });
        ShowMessageBox(message, &form);
        QDesktopServices::unsetUrlHandler("file");
        SetFolderHandlerCheck(previousCheck);
        // Exactly one URL must have been opened: the canonical folder path as a local-file URL.
        QCOMPARE(catcher.Opened, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folder))});
    }
    // The question before a run changes day files: its three answers, 「詳細」 with the list of
    // the day files that change (then the question again), and Esc for キャンセル; the end box
    // of a run that changed day files offers 「元に戻す」.
    void threeWayQuestionAndUndoButton() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The last member is the listing that 「詳細」 shows, and the loop expects it back unchanged.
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
            // answer is a std::function so the nested timer can queue it again. Its by-reference
            // captures stay valid because AskThreeWay blocks until the box is answered, all within
            // one loop pass.
            std::function<void()> answer = [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                // On the first visit, with no texts yet recorded, the callback records the button
                // texts and opens the listing. The nested timer reads the listing, closes it and
                // queues answer again. That second visit finds buttons filled and presses the
                // row's button, so each row shows the question twice.
                if (buttons.isEmpty()) {
                    for (QAbstractButton* button : box->buttons()) buttons << button->text();
                    // 「詳細」 first: the listing, then the question again.
                    QTimer::singleShot(0, [&] {
                        QWidget* modal = QApplication::activeModalWidget();
                        if (auto* text = modal->findChild<QPlainTextEdit*>("ListingText"))
                            listing = text->toPlainText();
                        modal->close();
                        QTimer::singleShot(0, answer);
                    });
                    box->findChild<QPushButton*>("Details")->click();
                    return;
                }
                if (std::string(row.press) == "Esc") {
                    QTest::keyClick(box, Qt::Key_Escape);
                } else {
                    box->findChild<QPushButton*>(row.press)->click();
                }
            };
            // The timer is queued before AskThreeWay so that it runs inside the question's modal
            // loop.
            QTimer::singleShot(0, answer);
            QCOMPARE(AskThreeWay(question, &form), row.expected);
            QVERIFY(buttons.contains(U("置き換える")) && buttons.contains(U("追加する")) &&
                    buttons.contains(U("キャンセル")) && buttons.contains(U("詳細")));
            QCOMPARE(listing, U("1996/01/01  1行 → 置き換える: 1行、追加する: 2行\n"));
        }

        // The message carries the Finished text and leaves every other member empty.
        TBoxMessage message{BoxIcon::Information, runmsg::Finished(), {}, {}, {}};
        for (bool undo : {true, false}) {
            QTimer::singleShot(0, [undo] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                // The Undo button must be present whichever answer follows.
                // ShowMessageBoxOfferingUndo must return true only when Undo is clicked.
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
        QByteArray path = qgetenv("PATH");
        // FolderHandlerExists is checked with PATH holding only the test directory. The original
        // PATH is restored right after so that later steps see it again.
        qputenv("PATH", QByteArray(Dir->path().toUtf8()));  // no xdg-mime here
        bool found = FolderHandlerExists();
        qputenv("PATH", path);
        QVERIFY(!found);

        // Forcing the check to false sends OpenFolder down its failure path on any machine,
        // whatever is installed.
        auto previousCheck = SetFolderHandlerCheck([] { return false; });
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "Open");
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            shown = box->text();
            box->accept();
        });
        OpenFolder(Dir->path().toStdString(), &form);
        QDesktopServices::unsetUrlHandler("file");
        SetFolderHandlerCheck(previousCheck);
        // Nothing may be opened, and the message must name the folder.
        QVERIFY(catcher.Opened.isEmpty());
        QVERIFY2(shown.startsWith(U("フォルダー「") + Dir->path() + U("」を開けませんでした")),
                 qPrintable(shown));
    }
    // A finished run asks before it replaces day files whose content changes; 「キャンセル」
    // writes nothing. The same file again asks nothing.
    void replaceQuestion() {
        // b.scd changes the 1/1 record from a to A, keeps 1/2 as b, and adds 1/3.
        WriteFile("a.scd", "1/1/1996\ta\r\n1/2/1996\tb\r\n");
        WriteFile("b.scd", "1/1/1996\tA\r\n1/2/1996\tb\r\n1/3/1996\tc\r\n");
        TForm1 form;
        Answer(form, "a.scd");
        form.Button1Click();
        // A second run with identical content asks nothing, because no day file would change.
        form.Button1Click();  // the same again
        QVERIFY(Questions.empty());

        Answer(form, "b.scd");
        // With AnswerYes false, the replace question is declined.
        AnswerYes = false;
        form.Button1Click();
        // Only one day file counts as changing: SCD19960101 changes, SCD19960102 is identical, and
        // SCD19960103 is new.
        QCOMPARE(Questions, std::vector<std::string>{Sj(
                                "1個の日ファイルが既にあり、内容が変わります。置き換えますか？")});
        QCOMPARE(Messages.back().Text, runmsg::ReplaceDeclined());
        // After the decline, the earlier output stays and the new day file is not created.
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("a\r\n"));
        QVERIFY(!fs::exists("1996/SCD19960103.dat"));

        AnswerYes = true;
        form.Button1Click();
        // Questions accumulates across runs, so the second question brings its size to 2.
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
        // Each entry gives the line number, then the line itself indented by an ideographic space,
        // with its tab shown as <TAB>.
        QVERIFY2(listing.startsWith(U("2行目: ")) &&
                     listing.contains(U("\n　「2/30/1996<TAB>b」\n4行目: ")),
                 qPrintable(listing));

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList seen;
        // The expected sequence is: the message opens the listing, the listing is read and
        // accepted, and the message is then accepted, so seen ends with four entries.
        std::function<void()> step = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            seen << modal->objectName();
            auto* details = modal->findChild<QPushButton*>("Details");
            // The size check lets Details be clicked only on the first visit. Otherwise every
            // return to the message would open the listing again.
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
    void messagesForEachEnding_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("error");
        // The only line is from 1997, so the 1996 run finds no data.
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
        if (!exists) {
            message = QByteArray::fromStdString(
                runmsg::FileNotOpened(Dir->filePath("old.scd").toStdString(), ENOENT));
        }
        TForm1 form;
        Answer(form, "old.scd");
        form.Button1Click();
        QCOMPARE(MessageTexts(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(Messages[0].Icon == BoxIcon::Error, error);
        // Each ending must reach the user as a message box, not through the exception display.
        QVERIFY(Exceptions.empty());
    }
};

QTEST_MAIN(WindowMessagesTest)
#include "window_messages_test.moc"
