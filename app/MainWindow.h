// TForm1, the program's only window: a banner, the year field, the status list, the progress
// bar, and three buttons - convert a file, help, exit. The conversion itself is TConversionRun;
// the window wires the buttons to it and shows what it reports.
//
// While a run is in progress a second press of the convert button starts nothing, and closing
// the window stops the search through Grep1.Cancel; the window closes once the search has
// unwound, so the run never uses a destroyed window or list.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ConversionRun.h"
#include "app/ConversionView.h"
#include "app/ConvertedTexts.h"
#include "app/RecordConverter.h"
#include "grep/Grep.h"

class QFileDialog;
class QLabel;
class QListWidget;
class TProgressBar;
class QPushButton;
class TSpinEdit;

class TForm1 : public QWidget, public IConversionView {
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

    // Shows OpenDialog1 and gives the chosen file's name, or nothing when cancelled. Tests
    // answer it themselves.
    std::function<std::optional<std::string>()> ChooseFile;

    bool RunInProgress() const { return InRun; }

    // A file named on the command line (the desktop's "open with"), as given: the convert
    // dialog is to start at it, selected. Empty when none was named.
    void SetStartFile(const std::string& fileName) { StartFile = fileName; }

    // IConversionView: the status list and the progress bar.
    void SetStatusText(std::string_view text) override;
    void ClearStatus() override;
    void SetProgressRange(int max) override;
    void SetProgressPosition(int position) override;

  public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();

  protected:
    void closeEvent(class QCloseEvent* event) override;

  private:
    void FormCreate();
    std::optional<std::string> ShowOpenDialog();
    std::string YearText() const;

    TRecordConverter Converter;
    TConversionRun Run;
    bool InRun = false;
    bool CloseRequested = false;
    std::string StartFile;
};
