// TForm1, the program's only window: a banner, the year field, the status list, the progress
// bar, and three buttons - convert a file, help, exit. The conversion itself is TConversionRun;
// the window wires the buttons to it and shows what it reports.
//
// A run starts from the convert button's file dialog, or from a .scd file dropped onto the
// window, and takes the year from the field once, as it starts. While the file is searched the
// convert button reads 「中止」 and, like Esc, stops the run; the status list shows the latest
// record converted and the progress bar the share of the file read. Both are refreshed on a
// clock (TPacedView), and the event loop runs on the same clock, never per record: the window
// moves and answers within a tenth of a second while the run goes at the search's own speed.
//
// Before a finished run replaces day files whose content changes, the window asks; while another
// run writes into the year folder, the status list says that the run waits, and 「中止」 ends the
// wait. A second run never starts while one is in progress. Closing the window during a run asks
// whether to stop it; stopping writes only day files that did not exist, and the window closes
// once the run has unwound, so the run never uses a destroyed window or list. A failed run's
// message offers the list of every line that would stop the run. No exception leaves a slot:
// each one is shown in a box.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/BoxMessage.h"
#include "app/ConversionRun.h"
#include "app/ConvertedTexts.h"
#include "app/PacedView.h"
#include "app/RecordConverter.h"
#include "grep/Grep.h"

class QFileDialog;
class QLabel;
class QListWidget;
class TProgressBar;
class QPushButton;
class TSpinEdit;

class TForm1 : public QWidget {
    Q_OBJECT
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
    QFileDialog* OpenDialog1;
    TGrep Grep1{nullptr};
    TConvertedTexts ConvertedTexts;
    // What a run shows, and when; tests step its clock.
    TPacedView RunView;

    // Shows OpenDialog1 and gives the chosen file's name, or nothing when cancelled. Tests
    // answer it themselves.
    std::function<std::optional<std::string>()> ChooseFile;
    // Shows a message box (the end of a run, a cancelled dialog) and waits for it. Tests
    // answer it themselves.
    std::function<void(const TBoxMessage&)> ShowMessage;
    // Asks a question (CP932 text, UTF-8 answers) and waits: true for the first answer. Tests
    // answer it themselves.
    std::function<bool(const std::string& text, const char* yes, const char* no)> Ask;

    bool RunInProgress() const { return InRun; }
    bool Searching() const { return SearchInProgress; }

    // A file named on the command line (the desktop's "open with"): the convert dialog starts
    // at it, selected, until a file has been chosen.
    void SetStartFile(const std::string& fileName);

  public slots:
    // Converts a file; while a file is searched, stops the run.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Stops the search in progress (the 「中止」 button, Esc); the run then ends as stopped.
    void StopRun();

  protected:
    void closeEvent(class QCloseEvent* event) override;
    void dragEnterEvent(class QDragEnterEvent* event) override;
    void dropEvent(class QDropEvent* event) override;

  private:
    void FormCreate();
    std::optional<std::string> ShowOpenDialog();
    // The conversion run, with the file dropped or, when none, the one chosen in the dialog.
    void ConvertFile(const std::optional<std::string>& dropped);
    RunOutcome SearchFile(const std::string& fileName);
    // For a failed run: every line of the file that would stop a run (CP932), or empty.
    std::string StoppingLines(const std::string& fileName);
    // On the run's clock: the display, then the event loop, then previous.
    void RunTick(const std::function<void()>& previous);
    void ShowRunView();
    void ShowIdle();

    TRecordConverter Converter;
    TConversionRun Run;
    bool InRun = false;
    bool SearchInProgress = false;
    bool CloseRequested = false;
    std::string RunYear;  // CP932: the year of the run in progress, taken as it started
    uint64_t RunFileSize = 0;
    uint64_t RunBytesShown = 0;
    QString DialogFolder;  // where the convert dialog opens
    QString DialogFile;    // the file it selects there
};
