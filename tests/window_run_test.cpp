// The main window on the offscreen platform: a whole run with the file chooser and the message box
// answered by the test, what a run shows while it goes, the year it takes, and how it is stopped,
// cancelled or closed. Shares tests/WindowTestSupport.h.
#include "tests/WindowTestSupport.h"

class WindowRunTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    // Every run takes the checked year: a field holding a year in any accepted form converts
    // into that year's folder; a field holding no year starts no run (no dialog, no folder) and
    // goes back to the last year - the button's run and a drop alike.
    void runsTakeTheCheckedYear_data() {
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
    // A file of several years: the end box offers 「すべての年を変換」, which writes every year.
    void convertsEveryYearFromTheEndBox() {
        WriteFile("years.scd", Schedule(10, "1997") + Schedule(10, "1996") + Schedule(5, "1995"));
        TForm1 form;
        Answer(form, "years.scd");
        PressAllYears = true;
        form.Button1Click();
        PressAllYears = false;
        QCOMPARE(MessageTexts(),
                 (std::vector<std::string>{runmsg::Finished(), runmsg::Finished()}));
        QCOMPARE(RecordsAndDays("1995").first, 5);
        QCOMPARE(RecordsAndDays("1996").first, 10);
        QCOMPARE(RecordsAndDays("1997").first, 10);
        QVERIFY(Cp932ToUtf8(Messages.back().Details).find("1995年:") != std::string::npos);
    }

    void runsTakeTheCheckedYear() {
        QFETCH(QString, field);
        QFETCH(QString, folder);
        WriteFile("old.scd", Schedule(10, "1997") + Schedule(10, "1996"));
        for (bool drop : {false, true}) {
            TForm1 form;
            Answer(form, "old.scd");
            int dialogs = 0;
            form.ChooseFile = [&, path = Dir->filePath("old.scd").toStdString()] {
                ++dialogs;
                return std::optional<std::string>(path);
            };
            form.CSpinEdit1->findChild<QLineEdit*>()->setText(field);
            if (drop) {
                form.Presenter.FileDropped(Dir->filePath("old.scd").toStdString());
            } else {
                form.Button1Click();
            }
            QCOMPARE(dialogs, folder.isEmpty() || drop ? 0 : 1);
            if (folder.isEmpty()) {
                QVERIFY(Messages.empty());
                QCOMPARE(form.CSpinEdit1->text(), QString("1996"));
                QVERIFY(!fs::exists("1996"));
            } else {
                QCOMPARE(MessageTexts().back(), runmsg::Finished());
                QCOMPARE(RecordsAndDays(folder.toStdString()).first, 10);
                QCOMPARE(form.CSpinEdit1->text(), folder);
            }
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
        std::string bytes = Schedule(records) + "1/1/1997\t" + Sj("元旦") + "\r\n";
        WriteFile("old.scd", bytes);
        TForm1 form;
        form.show();
        Answer(form, "old.scd");
        int chooserCalls = 0;
        auto choose = form.ChooseFile;
        form.ChooseFile = [&] {
            ++chooserCalls;
            return choose();
        };
        std::vector<int> progress;
        std::vector<QString> status;
        QStringList buttonTexts;
        bool dropAccepted = false;
        SetProcessMessagesHook([&] {
            progress.push_back(form.ProgressBar1->value());
            if (form.ListBox1->count() == 1) status.push_back(form.ListBox1->item(0)->text());
            buttonTexts << form.Button1->text();
            dropAccepted |= DropFiles(form, {Dir->filePath("old.scd")});
        });
        QTest::mouseClick(form.Button1, Qt::LeftButton);

        QCOMPARE(chooserCalls, 1);
        QVERIFY(!dropAccepted);
        QCOMPARE(form.ProgressBar1->Max(), 1000);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(std::any_of(progress.begin(), progress.end(),
                            [](int p) { return p > 100 && p < 900; }));
        QVERIFY(!status.empty());
        QVERIFY(status.back().startsWith(U("予定")));
        QVERIFY(buttonTexts.size() > 2);
        QVERIFY(std::all_of(buttonTexts.begin(), buttonTexts.end(),
                            [](const QString& text) { return text == U("中止"); }));

        QCOMPARE(Messages.size(), size_t{1});
        QCOMPARE(Messages[0].Text, runmsg::Finished());
        QVERIFY(Messages[0].Icon == BoxIcon::Information);
        QCOMPARE(Messages[0].Folder, fs::canonical("1996").string());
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
        form.RunView.Interval = 40ms;
        TPacedView::Clock::time_point now{};
        int clockReads = 0;
        form.RunView.Now = [&] {
            ++clockReads;
            return now += 10ms;
        };
        int ticks = 0;
        SetProcessMessagesHook([&] { ++ticks; });
        QSignalSpy bar(form.ProgressBar1, &QProgressBar::valueChanged);
        int listChanges = 0;
        connect(form.ListBox1->model(), &QAbstractItemModel::dataChanged, [&] { ++listChanges; });
        connect(form.ListBox1->model(), &QAbstractItemModel::rowsInserted, [&] { ++listChanges; });
        form.Button1Click();

        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Finished()});
        QVERIFY(ticks >= 1);
        QCOMPARE(ticks, (clockReads - 1) / 4);  // the first read starts the run
        QVERIFY(bar.count() <= ticks + 3);      // the ticks, the start, the end, the reset
        QVERIFY(listChanges <= ticks + 2);
    }
    // The year is taken as the run starts: typing into the field meanwhile changes neither the
    // folder nor the no-data message.
    void yearTakenOnceAtTheStart_data() {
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
        WriteFile("old.scd", Schedule(16000, lineYear.toStdString()));
        TForm1 form;
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(field);
        Answer(form, "old.scd");
        const QStringList typing = {"1", "19", "199", "1997"};
        int typed = 0;
        SetProcessMessagesHook([&] {
            form.CSpinEdit1->findChild<QLineEdit*>()->setText(typing[typed++ % typing.size()]);
        });
        form.Button1Click();

        QVERIFY(typed >= static_cast<int>(typing.size()));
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
            if (stopped || form.ConvertedTexts.size() < 500) return;
            stopped = true;
            QCOMPARE(form.Button1->text(), U("中止"));
            if (how == "button") {
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            } else if (how == "Esc") {
                QTest::keyClick(&form, Qt::Key_Escape);
            } else {
                form.Button1->setFocus();
                QTest::keyClick(form.Button1, Qt::Key_Return);
            }
        });
        form.Button1Click();

        QVERIFY(stopped);
        QVERIFY(!fs::exists("1996"));  // a stopped run changes nothing
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Cancelled()});
        QVERIFY(Messages[0].Icon == BoxIcon::Information);
        QCOMPARE(form.Button1->text(), U("ﾌｧｲﾙ変換"));
        QVERIFY(!form.RunInProgress());
    }
    // While another run writes into the year folder the run waits and says so; 「中止」 ends the
    // wait with nothing written.
    void waitForAnotherRunAndCancel() {
        WriteFile("a.scd", "1/1/1996\ta\r\n");
        fs::create_directory("1996");
        int held = open("1996", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QCOMPARE(flock(held, LOCK_EX), 0);
        TForm1 form;
        Answer(form, "a.scd");
        QString status;
        SetProcessMessagesHook([&] {
            if (form.ListBox1->count() == 1 && status.isEmpty()) {
                status = form.ListBox1->item(0)->text();
                form.Button1Click();  // 「中止」
            }
        });
        form.Button1Click();
        close(held);
        QCOMPARE(status, U("ほかの変換の終了を待っています"));
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::WaitCancelled()});
        QVERIFY(fs::is_empty("1996"));
    }
    // The window's stops take nothing away: after a cancel or a close, every day file that
    // existed before the run is as it was, whether it held this file's earlier output or
    // another file's.
    void windowStopsKeepExistingDayFiles_data() {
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
        WriteFile("other.scd", Schedule(100).replace(0, 0, "3/30/1996\tonly there\r\n"));
        {
            TForm1 earlier;
            Answer(earlier, sameFileBefore ? "long.scd" : "other.scd");
            earlier.Button1Click();
        }
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator("1996"))
            if (entry.is_regular_file())
                before[entry.path().filename().string()] = ReadFile(entry.path().string());
        Messages.clear();

        auto* form = new TForm1;
        form->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TForm1> alive(form);
        form->show();
        Answer(*form, "long.scd");
        bool stopped = false;
        SetProcessMessagesHook([&] {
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
        if (how == "cancel") delete form;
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
        AnswerYes = false;
        bool closed = false;
        SetProcessMessagesHook([&] {
            if (form.ConvertedTexts.size() >= 3 && !closed) {
                closed = true;
                form.close();
            }
        });
        form.Button1Click();
        QCOMPARE(Questions, std::vector<std::string>{Sj("変換中です。中止して終了しますか？")});
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::Finished()});
        QVERIFY(form.isVisible());
        QCOMPARE(RecordsAndDays("1996").first, 5000);
    }
    void cancelledDialogTouchesNothing() {
        fs::create_directory("1996");
        WriteFile("1996/SCD19960101.dat", "kept\r\n");
        TForm1 form;
        Answer(form, "old.scd");
        form.ChooseFile = [] { return std::optional<std::string>(); };
        form.Button1Click();
        QCOMPARE(MessageTexts(), std::vector<std::string>{runmsg::DialogCancelled()});
        QCOMPARE(
            Messages.front().Text,
            std::string(
                "\x95\xCF\x8A\xB7\x8D\xEC\x8B\xC6\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7"));
        QVERIFY(Messages.front().Details.empty() && Messages.front().Folder.empty());
        QCOMPARE(ReadFile("1996/SCD19960101.dat"), std::string("kept\r\n"));
        QCOMPARE(form.ProgressBar1->value(), 0);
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
                if (records >= 100) throw std::bad_alloc();
            });
            form.Button1Click();
            QVERIFY(!fs::exists("1996"));
            QCOMPARE(MessageTexts(),
                     std::vector<std::string>{runmsg::OutOfMemory(records, "1996", records) + "\n" +
                                              runmsg::NotFinished()});
            QVERIFY(Messages[0].Icon == BoxIcon::Error);
            QVERIFY(Exceptions.empty());
            return;
        }
        if (where == "slot") {
            form.ChooseFile = []() -> std::optional<std::string> { throw std::bad_alloc(); };
            form.Button1Click();
            QVERIFY(!form.RunInProgress());
        } else {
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
            if (alive && alive->ConvertedTexts.size() >= 3 && closes++ == 0) alive->close();
        });
        form->Button1Click();
        QVERIFY(Messages.empty());  // the window went away: no message about the stopped run
        QCOMPARE(Questions, std::vector<std::string>{Sj("変換中です。中止して終了しますか？")});
        QCOMPARE(closes, 1);
        QTRY_VERIFY(alive.isNull());   // closed, then deleted once the run had unwound
        QVERIFY(!fs::exists("1996"));  // the stopped run changed nothing
    }
};

QTEST_MAIN(WindowRunTest)
#include "window_run_test.moc"
