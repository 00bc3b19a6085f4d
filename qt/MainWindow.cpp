// The main window: Qt's drawing of the presenter's window.
#include "qt/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "presenter/YearField.h"
#include "qt/AppIcon.h"
#include "qt/ProgressBar.h"
#include "qt/SpinEdit.h"
#include "qt/StatusList.h"
#include "qt/WindowMessages.h"

namespace {

// Literals in these sources are UTF-8, so every caption goes through fromUtf8.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The window asks for the fonts it was designed with; on Linux they resolve to the installed
// Japanese fonts (the scripts install the IPA fonts).
void SubstituteDesignFonts() {
    // The function-local static runs the lambda once per process, so further windows add no second
    // round of substitutions.
    static const bool done = [] {
        QFont::insertSubstitutions(Text("ＭＳ Ｐゴシック"),
                                   {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP"});
        QFont::insertSubstitutions(Text("ＭＳ 明朝"),
                                   {"IPAMincho", "IPAPMincho", "Noto Serif CJK JP"});
        return true;
    }();
    (void)done;
}

QFont DesignFont(const char* family, int designHeight) {
    QFont font(Text(family));
    // The pixel size is given in design pixels and scaled like every geometry, so text keeps its
    // proportion to the widgets.
    font.setPixelSize(TForm1::Scaled(designHeight));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    // Every position and size is given in design pixels and scaled here; the object name lets
    // tests find the widget.
    widget->setObjectName(name);
    widget->setGeometry(TForm1::Scaled(left), TForm1::Scaled(top), TForm1::Scaled(width),
                        TForm1::Scaled(height));
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                  int height) {
    return Place(new QLabel(Text(text), parent), name, left, top, width, height);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int left, int top) {
    auto* button = Place(new QPushButton(Text(text), parent), name, left, top, 75, 25);
    button->setAutoDefault(true);  // Enter presses the button that has the focus, as Space does
    return button;
}

// The one local .scd file a drag carries, or nothing.
std::optional<QString> DraggedScdFile(const QMimeData* mime) {
    // Nothing unless the drag carries exactly one URL, that URL is a local file, and its name ends
    // in .scd in any case, so 「a.SCD」 is taken and two files are refused.
    if (mime == nullptr || !mime->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    QString path = urls.front().toLocalFile();
    if (!path.endsWith(QLatin1String(".scd"), Qt::CaseInsensitive)) return std::nullopt;
    return path;
}

// Where the window keeps what it remembers between starts: an ini file in the user's
// configuration folder (~/.config/fromv075tov08/fromv075tov08.ini).
QSettings WindowSettings() {
    // The organization and application names together pick the ini file, so the reader and the
    // writer of OutputFolderKey must both use this function.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "fromv075tov08", "fromv075tov08");
}

constexpr char OutputFolderKey[] = "OutputFolder";

}  // namespace

int TForm1::Scaled(int designPixels) {
    // Design pixels times 96/120, rounded to the nearest pixel by adding half the divisor: 75
    // gives 7260/120 = 60, and 657 gives 63132/120 = 526.
    return (designPixels * 96 + 60) / 120;
}

// What the presenter asks of the window, done with its widgets and Qt's dialogs.
class TForm1::TQtView : public IWindowView {
  public:
    explicit TQtView(TForm1& form) : Form(form) {}

    std::string YearText() override { return Form.CSpinEdit1->text().toStdString(); }
    void SetYearText(const std::string& text) override { Form.CSpinEdit1->SetYear(text); }
    void ShowYearProblem(const std::string& text) override {
        // Shown once the focus has moved on: a tip hides when the focus changes.
        QPointer<TSpinEdit> field = Form.CSpinEdit1;
        // The tip is shown from a zero timer because a tip hides when the focus changes. With the
        // field as the timer's context and the QPointer check, nothing is shown once the field is
        // gone. The tip sits below the field's bottom-left corner.
        QTimer::singleShot(0, field, [field, tip = QString::fromStdString(text)] {
            if (field)
                QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), tip, field);
        });
    }
    std::optional<std::string> ChooseFile(const TDialogStart& start) override {
        // The start is stored on the form because ShowOpenDialog reads it from OpenDialogStart.
        Form.OpenDialogStart = start;
        return Form.ChooseFile();
    }
    void ShowStatus(const std::string& text) override {
        QListWidget* list = Form.ListBox1;
        if (text.empty()) {
            list->clear();
        } else if (list->count() != 1) {
            list->clear();
            list->addItem(QString::fromStdString(text));
        } else {
            list->item(0)->setText(QString::fromStdString(text));
        }
    }
    void SetProgressShape(ProgressShape shape) override {
        switch (shape) {
            case ProgressShape::Empty:
                // Empty is a maximum of 0. Thousandths sets a maximum of 1000, so SetProgress's
                // thousandths are the bar's value as they are.
                Form.ProgressBar1->SetMax(0);
                break;
            case ProgressShape::Thousandths:
                Form.ProgressBar1->SetMax(1000);
                break;
            case ProgressShape::Busy:
                Form.ProgressBar1->SetBusy();
                break;
        }
    }
    void SetProgress(int thousandths) override { Form.ProgressBar1->setValue(thousandths); }
    void SetConvertButton(const char* caption, const char* tip) override {
        Form.Button1->setText(Text(caption));
        Form.Button1->setToolTip(Text(tip));
    }
    bool Ask(const TQuestion& question) override {
        // Only Text, Yes and No are passed; the Text is CP932 and is turned into UTF-8 by the Ask
        // function set in the constructor.
        return Form.Ask(question.Text, question.Yes, question.No);
    }
    QuestionAnswer AskOfThree(const TQuestion& question) override {
        return Form.AskOfThree(question);
    }
    void ShowEndBox(const TBoxMessage& message) override { Form.ShowMessage(message); }
    bool ShowEndBoxOfferingUndo(const TBoxMessage& message) override {
        return Form.ShowMessageOfferingUndo(message);
    }
    EndBoxAnswer ShowEndBoxOfferingAllYears(const TBoxMessage& message, bool undo) override {
        return Form.ShowMessageOfferingAllYears(message, undo);
    }
    // This handles the waiting events and returns, which is how a run on this thread keeps the
    // window answering.
    void LetEventsThrough() override { QCoreApplication::processEvents(); }
    // close() goes through closeEvent and so through CloseRequested again, which must then let the
    // window close.
    void CloseWindow() override { Form.close(); }
    void ShowOutputFolder(const std::string& folder) override {
        // Native separators, and the cursor at 0 so a long path shows its beginning.
        Form.Edit1->setText(QDir::toNativeSeparators(QFile::decodeName(folder.c_str())));
        Form.Edit1->setCursorPosition(0);
    }
    std::optional<std::string> ChooseFolder(const std::string& start) override {
        return Form.ChooseFolder(start);
    }
    std::string RememberedOutputFolder() override {
        // A missing key gives an empty QString and so an empty string, which the view's contract
        // reads as no folder remembered.
        QString folder = WindowSettings().value(OutputFolderKey).toString();
        return QFile::encodeName(folder).toStdString();
    }
    void RememberOutputFolder(const std::string& folder) override {
        QSettings settings = WindowSettings();
        settings.setValue(OutputFolderKey, QFile::decodeName(folder.c_str()));
        // sync writes the file now instead of waiting for the QSettings object to go away.
        settings.sync();
    }
    void CloseLeftOverPopups() override {
        // A popup the file dialog left open (the completer of its name field) would take the
        // next click or key press for itself.
        for (int i = 0; i < 8; ++i) {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup == nullptr) return;
            popup->close();
        }
    }

  private:
    TForm1& Form;
};

IWindowView& TForm1::PresenterView() {
    return *QtView;
}

// QtView is made in the initializer list so PresenterView can hand it out while the body builds
// the widgets.
TForm1::TForm1(QWidget* parent) : QWidget(parent), QtView(std::make_unique<TQtView>(*this)) {
    SubstituteDesignFonts();
    setObjectName("Form1");
    setWindowTitle(WindowCaption());
    // The size is fixed: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(Scaled(657), Scaled(254));
    setFont(DesignFont("ＭＳ Ｐゴシック", 15));
    setWindowIcon(QIcon(AppIconPixmap()));
    setAcceptDrops(true);

    Label1 = MakeLabel(this, "Label1", "ソルベナデータファイル変換ソフト", 143, 17, 323, 20);
    QFont banner = DesignFont("ＭＳ Ｐゴシック", 20);
    banner.setBold(true);
    banner.setItalic(true);
    Label1->setFont(banner);
    Label1->setStyleSheet("color: red");
    Label2 = MakeLabel(this, "Label2", "変換したい年", 511, 27, 84, 15);
    Label3 = MakeLabel(this, "Label3", "データ変換状況", 35, 74, 99, 15);
    Label4 = MakeLabel(this, "Label4", "From Version 0.75 To Version0.8", 159, 51, 279, 17);
    QFont version = DesignFont("ＭＳ 明朝", 17);
    version.setItalic(true);
    Label4->setFont(version);
    Label4->setStyleSheet("color: blue");

    Image1 = Place(new QLabel(this), "Image1", 73, 16, 34, 33);
    Image1->setPixmap(AppIconPixmap());
    Image1->setScaledContents(true);
    // The output folder's caption, with the labels: it takes no focus.
    Label5 = MakeLabel(this, "Label5", "保存先フォルダー", 35, 199, 120, 15);

    Button1 = MakeButton(this, "Button1", ConvertCaption, 543, 113);
    Button1->setToolTip(Text(ConvertTip));
    Button3 = MakeButton(this, "Button3", "終了", 543, 183);
    Button3->setToolTip(Text("プログラム終了"));
    ListBox1 = Place(new TStatusList(this), "ListBox1", 36, 135, 454, 41);
    ListBox1->setToolTip(Text("変換しているデータ"));
    ListBox1->setUniformItemSizes(true);
    CSpinEdit1 = Place(new TSpinEdit(this), "CSpinEdit1", 495, 47, 121, 24);
    CSpinEdit1->setToolTip(Text("変換したいデータの西暦年"));
    // The range matches YearField's, and FirstYear matches the presenter's first LastValidYear, so
    // the field and the presenter start on the same year.
    CSpinEdit1->setRange(LowestYear, HighestYear);
    CSpinEdit1->setValue(FirstYear);
    ProgressBar1 = Place(new TProgressBar(this), "ProgressBar1", 39, 104, 446, 16);
    ProgressBar1->setToolTip(Text("変換進行状況"));
    // The bar starts empty, as ProgressShape::Empty sets it.
    ProgressBar1->SetMax(0);
    ProgressBar1->setTextVisible(false);
    Button2 = MakeButton(this, "Button2", "ﾍﾙﾌﾟ", 543, 148);
    Edit1 = Place(new QLineEdit(this), "Edit1", 36, 218, 454, 24);
    Edit1->setReadOnly(true);  // chosen with the button; the text can be selected and copied
    Edit1->setToolTip(Text("日ファイルの保存先（この中に年のフォルダーを作ります）"));
    Button4 = MakeButton(this, "Button4", "保存先変更", 543, 218);
    Button4->setToolTip(Text("日ファイルの保存先を選ぶ"));

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");  // Qt's dialog never changes the current directory

    // Tab order as designed: Button1, Button3, ListBox1, CSpinEdit1, ProgressBar1, Button2; then
    // the output folder and its button.
    setTabOrder(Button1, Button3);
    // Each call puts the second widget right after the first, so the chain gives the order listed
    // above.
    setTabOrder(Button3, ListBox1);
    setTabOrder(ListBox1, CSpinEdit1);
    setTabOrder(CSpinEdit1, ProgressBar1);
    setTabOrder(ProgressBar1, Button2);
    setTabOrder(Button2, Edit1);
    setTabOrder(Edit1, Button4);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    // OnLeft reports the loss of focus; textChanged fires on every change, including steps by the
    // up/down buttons.
    CSpinEdit1->OnLeft = [this] { Presenter.YearFieldLeft(); };
    connect(CSpinEdit1, &QSpinBox::textChanged, this, [this] { Presenter.YearTyped(); });
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    // F1 opens the help, as ﾍﾙﾌﾟ does, wherever the focus is.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TForm1::Button2Click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut belongs to the window, so Esc reaches StopPressed wherever the focus is;
    // StopPressed does nothing unless a search is in progress.
    connect(escape, &QShortcut::activated, this, &TForm1::StopRun);

    // The view's dialogs and boxes go through these function members, which the TQtView methods
    // call.
    ChooseFile = [this] { return ShowOpenDialog(); };
    ChooseFolder = [this](const std::string& start) { return ShowFolderDialog(start); };
    ShowMessage = [this](const TBoxMessage& message) { ShowMessageBox(message, this); };
    Ask = [this](const std::string& text, const char* yes, const char* no) {
        // TQuestion texts are CP932 and are turned into UTF-8 here; the button captions are
        // already UTF-8.
        return AskQuestion(QString::fromStdString(Cp932ToUtf8(text)), Text(yes), Text(no), this);
    };
    AskOfThree = [this](const TQuestion& question) { return AskThreeWay(question, this); };
    ShowMessageOfferingUndo = [this](const TBoxMessage& message) {
        return ShowMessageBoxOfferingUndo(message, this);
    };
    ShowMessageOfferingAllYears = [this](const TBoxMessage& message, bool undo) {
        return ShowMessageBoxOfferingAllYears(message, undo, true, this);
    };
    // This is called last, because Opened shows the output folder in Edit1 and may write to the
    // status list, so every widget must exist first.
    Presenter.Opened();
}

// The destructor is defined here, where TQtView is complete, because the unique_ptr holding it
// needs the full type to delete it.
TForm1::~TForm1() = default;

void TForm1::SetStartFile(const std::string& fileName) {
    Presenter.SetStartFile(fileName);
}

std::optional<std::string> TForm1::ShowOpenDialog() {
    OpenDialog1->setNameFilter(Text("scdファイル (*.scd)"));
    OpenDialog1->setWindowTitle(Text("ソルベナ0.75のscdファイル"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    // Folder and File may be relative; QFileInfo makes them absolute against the current directory
    // before the dialog gets them.
    if (!OpenDialogStart.Folder.empty())
        OpenDialog1->setDirectory(
            QFileInfo(QFile::decodeName(OpenDialogStart.Folder.c_str())).absoluteFilePath());
    if (!OpenDialogStart.File.empty())
        OpenDialog1->selectFile(
            QFileInfo(QFile::decodeName(OpenDialogStart.File.c_str())).absoluteFilePath());
    // A cancelled dialog, or one that returns no file, gives nothing; in ExistingFile mode the
    // first selected file is the chosen one.
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(OpenDialog1->selectedFiles().first()).toStdString();
}

std::optional<std::string> TForm1::ShowFolderDialog(const std::string& start) {
    QString folder = QFileDialog::getExistingDirectory(this, Text("日ファイルの保存先"),
                                                       QFile::decodeName(start.c_str()));
    // getExistingDirectory returns an empty string when the dialog is cancelled.
    if (folder.isEmpty()) return std::nullopt;
    return QFile::encodeName(folder).toStdString();
}

void TForm1::Button4Click() {
    Presenter.ChooseOutputFolderPressed();
}

void TForm1::Button1Click() {
    Presenter.ConvertPressed();
}

void TForm1::StopRun() {
    Presenter.StopPressed();
}

void TForm1::Button2Click() {
    Presenter.HelpPressed();
}

void TForm1::Button3Click() {
    // 終了 takes the same path as the close box: close() raises closeEvent, where the presenter
    // decides.
    close();
}

void TForm1::UndoLastRun() {
    Presenter.UndoPressed();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The menu is built on each right-click, so the item's enabled state is asked of
    // CanUndoLastRun every time; exec waits and returns the chosen action.
    QAction* undo = menu.addAction(Text(UndoMenuCaption));
    undo->setEnabled(Presenter.CanUndoLastRun());
    if (menu.exec(event->globalPos()) == undo) UndoLastRun();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // An ignored event keeps the window open; during a run the presenter calls CloseWindow once
    // the run has unwound.
    if (Presenter.CloseRequested()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    std::optional<QString> file = DraggedScdFile(event->mimeData());
    // A drag the presenter would refuse, for example during a run, is ignored here so the pointer
    // shows that no drop is possible.
    if (file && Presenter.AcceptsDrop({QFile::encodeName(*file).toStdString()})) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    std::optional<QString> file = DraggedScdFile(event->mimeData());
    // The drop checks again because a run may have started between the drag's entry and the drop.
    if (!file || !Presenter.AcceptsDrop({QFile::encodeName(*file).toStdString()})) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The run starts once the drop is over, so the program the file came from is not kept
    // waiting for the whole run.
    std::string fileName = QFile::encodeName(*file).toStdString();
    // fileName is captured by value, and with this as the timer's context the call is dropped if
    // the window is destroyed first.
    QTimer::singleShot(0, this, [this, fileName] { Presenter.FileDropped(fileName); });
}
