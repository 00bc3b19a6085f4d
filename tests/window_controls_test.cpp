// The main window on the offscreen platform: its controls and layout, the year field, the keys,
// dropped files, the popups and the convert dialog. Shares tests/WindowTestSupport.h.
#include "tests/WindowTestSupport.h"

// Qt Test runs each private slot as one test, and a slot named with _data supplies the rows for
// the slot of the same name. Every test builds its own TForm1, so nothing carries from one row to
// the next except the files in the test's folder. Messages and HelpCalls, which the tests read,
// belong to the test object.
class WindowControlsTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    // One row per control: its object name, the text it shows and its tooltip. An empty string
    // means the control shows no text or has no tooltip.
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
        // The control is found by object name, so renaming a widget fails its row here before any
        // text is compared.
        auto* widget = form.findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->toolTip(), hint);
        // Only the comparison matching the widget's type runs. A widget that is none of these
        // three types, such as the list or the progress bar, has only its tooltip checked.
        if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->text(), text);
        if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), text);
        if (auto* spin = qobject_cast<TSpinEdit*>(widget)) QCOMPARE(spin->text(), text);
    }
    void windowLayoutOrderAndRanges() {
        TForm1 form;
        QCOMPARE(form.windowTitle(), QString("FromV0.75ToV0.8"));
        QCOMPARE(form.size(), QSize(526, 203));  // 657 x 254 designed at 120 pixels per inch
        // Equal minimum and maximum sizes keep the window at one fixed size; the maximize button
        // is off to match.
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

        QStringList created;
        // Only named children are collected, in the order children() gives them, which follows
        // creation. A new named child or a change in creation order breaks the comparison.
        for (QObject* child : form.children()) {
            if (!child->objectName().isEmpty()) created << child->objectName();
        }
        QCOMPARE(created, QStringList({"Label1", "Label2", "Label3", "Label4", "Image1", "Button1",
                                       "Button3", "ListBox1", "CSpinEdit1", "ProgressBar1",
                                       "Button2", "OpenDialog1"}));

        QStringList tabs;
        // The walk starts at Button1 and follows the focus chain six steps. Unnamed widgets and
        // widgets that are not direct children of the form, such as the spin box's inner line
        // edit, are skipped.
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
        // The progress bar's Max() is 0 until a run sets it.
        QCOMPARE(form.ProgressBar1->Max(), 0);
        QVERIFY(!form.Grep1.UseFuzzyCharDic());
        QVERIFY(!form.Grep1.UseSynonymDic());
        QVERIFY(!form.Grep1.Cancel);

        // When SJ_SCREENSHOT names a path, a picture of the form is saved there; the outcome of
        // the test does not depend on it.
        if (const char* shot = std::getenv("SJ_SCREENSHOT"))
            form.grab().save(QString::fromLocal8Bit(shot));
    }
    // Typed or pasted, then the focus leaves: a year stays (in four ASCII digits), anything else
    // goes back to the last year - never to 1900 - and a balloon at the field says why.
    void yearFieldCorrectsOnLosingFocus_data() {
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
        // The 年 suffix and full-width digits are accepted. Full-width ２５００ reads as 2500, which is
        // above the maximum of 2100, so it goes back to 1996 with a balloon, just as ASCII 2500
        // does.
        QTest::newRow("with nen") << U("1997年") << "1997" << false;
        QTest::newRow("full-width") << U("１９９７") << "1997" << false;
        QTest::newRow("full-width above") << U("２５００") << "1996" << true;
    }
    void yearFieldCorrectsOnLosingFocus() {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        QFETCH(bool, problem);
        TForm1 form;
        // The window must be shown and exposed, since focus moves and tooltips only work on a
        // visible window.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Clears any balloon left from an earlier row, so the empty check below is not fooled.
        QToolTip::hideText();
        form.CSpinEdit1->setFocus();
        // The text is set on the spin box's inner line edit directly, as a paste would put it,
        // without key-by-key input.
        form.CSpinEdit1->findChild<QLineEdit*>()->setText(typed);
        form.Button1->setFocus();  // the year field loses the focus
        QCOMPARE(form.CSpinEdit1->text(), after);
        QCOMPARE(form.CSpinEdit1->value(), after.toInt());
        if (problem) {
            // The balloon may appear only after events are processed, so the comparison retries.
            // Its text must be what YearProblem gives for the typed text with 1996 as the last
            // year.
            QTRY_COMPARE(QToolTip::text(),
                         QString::fromStdString(YearProblem(typed.toStdString(), 1996)));
        } else {
            // Gives a balloon that should not appear the time to show before the check.
            QTest::qWait(50);
            QVERIFY(QToolTip::text().isEmpty());
        }
    }
    // Enter presses the focused button, as Space does.
    void enterPressesTheFocusedButton_data() {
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
        // Each opening of the file dialog is counted, and the empty optional acts as a cancelled
        // dialog, so nothing is converted.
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
        QTest::keyClick(target, Qt::Key(key));
        // Button1 opens the dialog once, Button2 calls help once, and Button3 closes the window,
        // leaving it hidden.
        QCOMPARE(dialogs, button == "Button1" ? 1 : 0);
        QCOMPARE(HelpCalls.size(), size_t{button == "Button2" ? 1u : 0u});
        QCOMPARE(form.isVisible(), button != "Button3");
    }
    // A dropped .scd file is converted as if it had been chosen in the dialog; anything else
    // is refused.
    void dropAScdFile_data() {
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
            // Each dropped file holds a ten-record schedule and is given by its full path under
            // the test folder.
            WriteFile(file.toStdString(), Schedule(10));
            paths << Dir->filePath(file);
        }
        TForm1 form;
        form.show();
        Answer(form, "never.scd");
        // Assigned after Answer, this chooser fails the row if the dialog opens, so a conversion
        // can only come from the drop.
        form.ChooseFile = [] {
            QTest::qFail("the dialog opened", __FILE__, __LINE__);
            return std::optional<std::string>();
        };
        // DropFiles reports whether the form took the drop: only a single file with the .scd
        // extension, in either case.
        QCOMPARE(DropFiles(form, paths), converted);
        // The conversion finishes after the drop returns, so the message count is waited for.
        QTRY_COMPARE(Messages.size(), size_t{converted ? 1u : 0u});
        // The output path carries the year field's default of 1996.
        QCOMPARE(fs::exists("1996/SCD19960101.dat"), converted);
        if (converted) QCOMPARE(Messages[0].Text, runmsg::Finished());
    }
    void noPatternErrorFromTheYearField() {
        WriteFile("old.scd", "1/1/1996\tx\n");
        TForm1 form;
        // A leading plus sign does not count as a year here, so the field goes back to 1996 and no
        // run starts.
        form.CSpinEdit1->findChild<QLineEdit*>()->setText("+1996");  // no year: no run
        Answer(form, "old.scd");
        form.Button1Click();
        QVERIFY(Exceptions.empty());
        QVERIFY(Messages.empty());
        QVERIFY(!fs::exists("1996"));
        QVERIFY(!form.RunInProgress());
        QCOMPARE(form.CSpinEdit1->text(), QString("1996"));
        // The button keeps its convert label, not the 中止 label it shows during a run.
        QCOMPARE(form.Button1->text(), U("ﾌｧｲﾙ変換"));
    }
    // A popup the dialog left open must not take the first click of the run: here the click
    // on 「中止」 reaches the button and stops the run.
    void popupLeftOpenIsClosedBeforeTheRun() {
        // 8000 records make the run long enough for the hook below to click in the middle of it.
        WriteFile("old.scd", Schedule(8000));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        Answer(form, "old.scd");
        QMenu popup;
        popup.addAction("completion");
        auto choose = form.ChooseFile;
        // Wraps the chooser so that a popup opens just before the dialog answers, leaving it open
        // when the run begins.
        form.ChooseFile = [&] {
            popup.popup(form.mapToGlobal(QPoint(10, 10)));
            return choose();
        };
        bool popupSeen = false, clicked = false;
        // The hook runs while the run processes events. It records whether any popup is active
        // and, once 500 texts have been converted, clicks Button1 exactly once.
        SetProcessMessagesHook([&] {
            popupSeen |= QApplication::activePopupWidget() != nullptr;
            if (!clicked && form.ConvertedTexts.size() >= 500) {
                clicked = true;
                QTest::mouseClick(form.Button1, Qt::LeftButton);
            }
        });
        form.Button1Click();
        QVERIFY(!popupSeen);
        QVERIFY(clicked);
        // The single message is the cancellation, and no output folder remains.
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
        // The zero-delay timer fires once the dialog's own event loop runs inside Button1Click. It
        // records the folder, the selection and the Cancel label, then either cancels or types the
        // name and opens.
        auto answerDialog = [&](Seen& seen, const QString& choose) {
            QTimer::singleShot(0, [&, choose] {
                seen.Folder = form.OpenDialog1->directory().absolutePath();
                seen.Selected = form.OpenDialog1->selectedFiles();
                auto* box = form.OpenDialog1->findChild<QDialogButtonBox*>();
                seen.CancelText = box->button(QDialogButtonBox::Cancel)->text();
                if (choose.isEmpty()) {
                    box->button(QDialogButtonBox::Cancel)->click();
                } else {
                    form.OpenDialog1->findChild<QLineEdit*>("fileNameEdit")->setText(choose);
                    box->button(QDialogButtonBox::Open)->click();
                }
            });
            form.Button1Click();
        };
        Seen first, second, third, fourth;
        // The order matters. The first answer sees the start file, the second still sees it after
        // a cancel, the third sees the chosen file's folder, and the fourth follows the dropped
        // file.
        answerDialog(first, "");  // cancelled: the start file stays
        answerDialog(second, other + "/chosen.scd");
        answerDialog(third, "");
        QVERIFY(DropFiles(form, {Dir->filePath("dropped.scd")}));
        // Cancel, finished, cancel and the drop's finished message must all be in before the last
        // dialog opens.
        QTRY_COMPARE(Messages.size(), size_t{4});
        answerDialog(fourth, "");

        QCOMPARE(first.Folder, start);
        QCOMPARE(first.Selected, QStringList{start + "/given.scd"});
        QCOMPARE(first.CancelText, U("キャンセル"));
        QCOMPARE(second.Selected, QStringList{start + "/given.scd"});
        QCOMPARE(third.Folder, other);
        QVERIFY(!third.Selected.contains(start + "/given.scd"));
        // The dropped file lies directly in the test folder, so that folder is where the last
        // dialog starts.
        QCOMPARE(fourth.Folder, Dir->path());
        QCOMPARE(MessageTexts(),
                 (std::vector<std::string>{runmsg::DialogCancelled(), runmsg::Finished(),
                                           runmsg::DialogCancelled(), runmsg::Finished(),
                                           runmsg::DialogCancelled()}));
        // Only chosen.scd and dropped.scd were converted, each with one line on a different day of
        // 1996.
        QCOMPARE(RecordsAndDays("1996"), std::make_pair(2, 2));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
