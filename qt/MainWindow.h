// TForm1, the program's only window on Linux: a banner, the year field, the status list, the
// progress bar, and three buttons - convert a file, help, exit - and a menu (a right click) that
// takes the last run back. It is the Qt view of
// TWindowPresenter (presenter/WindowPresenter.h), which owns the conversion run and decides what
// the window shows, asks and does; TForm1 draws it with Qt Widgets, shows the dialogs and turns
// clicks, keys, drops and the close box into the presenter's handlers. The presenter runs the
// search on this thread and lets Qt's events through on its clock (processEvents), so the window
// moves and answers during a run. No exception leaves a slot: each one is shown in a box.
// Tested by window_controls_test and window_run_test.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "presenter/WindowPresenter.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class TProgressBar;
class QPushButton;
class TSpinEdit;

class TForm1 : public QWidget {
    Q_OBJECT
    // The presenter's view of this window; made first, as the presenter holds it.
    class TQtView;
    std::unique_ptr<TQtView> QtView;

  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Designed at 120 pixels per inch; Qt's logical pixels are 96 per inch.
    static int Scaled(int designPixels);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Image1;
    QPushButton* Button1;
    QPushButton* Button3;
    QListWidget* ListBox1;
    TSpinEdit* CSpinEdit1;
    TProgressBar* ProgressBar1;
    QPushButton* Button2;
    // The output folder: where the year folders are made, and the button that chooses it.
    QLabel* Label5;
    QLineEdit* Edit1;
    QPushButton* Button4;
    QFileDialog* OpenDialog1;
    // What the window does; the members below are its parts, named as the window names them.
    TWindowPresenter Presenter{PresenterView()};
    TGrep& Grep1 = Presenter.Grep;
    TConvertedTexts& ConvertedTexts = Presenter.ConvertedTexts;
    // What a run shows, and when; tests step its clock.
    TPacedView& RunView = Presenter.RunView;

    // Shows OpenDialog1 and gives the chosen file's name, or nothing when cancelled. Tests
    // answer it themselves.
    std::function<std::optional<std::string>()> ChooseFile;
    // Shows the folder dialog, starting at a folder, and gives the chosen folder, or nothing
    // when cancelled. Tests answer it themselves.
    std::function<std::optional<std::string>(const std::string& start)> ChooseFolder;
    // Shows a message box (the end of a run, a cancelled dialog) and waits for it. Tests
    // answer it themselves.
    std::function<void(const TBoxMessage&)> ShowMessage;
    // Asks a question (CP932 text, UTF-8 answers) and waits: true for the first answer. Tests
    // answer it themselves.
    std::function<bool(const std::string& text, const char* yes, const char* no)> Ask;
    // The question before a run changes existing day files (置き換える / 追加する / キャンセル,
    // 「詳細」) and the end box with 「元に戻す」 (true when pressed). Tests answer them
    // themselves.
    std::function<QuestionAnswer(const TQuestion&)> AskOfThree;
    std::function<bool(const TBoxMessage&)> ShowMessageOfferingUndo;
    // The end box of a run whose file holds other years, with 「すべての年を変換」 (and
    // 「元に戻す」 when undo). Tests answer it themselves.
    std::function<EndBoxAnswer(const TBoxMessage&, bool undo)> ShowMessageOfferingAllYears;

    bool RunInProgress() const { return Presenter.RunInProgress(); }
    bool Searching() const { return Presenter.Searching(); }

    // A file named on the command line (the desktop's "open with"): the convert dialog starts
    // at it, selected, until a file has been chosen.
    void SetStartFile(const std::string& fileName);

  public slots:
    // Converts a file; while a file is searched, stops the run.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Chooses the output folder.
    void Button4Click();
    // Stops the search in progress (the 「中止」 button, Esc); the run then ends as stopped.
    void StopRun();

    // The window's menu (a right click on it): 「最後の変換を元に戻す」, enabled while the year
    // folder of the field's year holds a run to take back.
    void UndoLastRun();

  protected:
    void closeEvent(class QCloseEvent* event) override;
    void contextMenuEvent(class QContextMenuEvent* event) override;
    void dragEnterEvent(class QDragEnterEvent* event) override;
    void dropEvent(class QDropEvent* event) override;

  private:
    IWindowView& PresenterView();
    std::optional<std::string> ShowOpenDialog();
    std::optional<std::string> ShowFolderDialog(const std::string& start);

    TDialogStart OpenDialogStart;  // where the convert dialog opens, and the file it selects
};
