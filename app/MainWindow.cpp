// The main window.
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

#include "app/AppIcon.h"
#include "app/ProgressBar.h"
#include "app/RunMessages.h"
#include "app/SpinEdit.h"
#include "app/WindowMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The window asks for the fonts it was designed with; on Linux they resolve to the installed
// Japanese fonts (the scripts install the IPA fonts).
void SubstituteDesignFonts() {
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
    font.setPixelSize(TForm1::Scaled(designHeight));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

template <typename W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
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
    if (mime == nullptr || !mime->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    QString path = urls.front().toLocalFile();
    if (!path.endsWith(QLatin1String(".scd"), Qt::CaseInsensitive)) return std::nullopt;
    return path;
}

// A popup the file dialog left open (the completer of its name field) would take the next
// click or key press for itself: it is closed before the run.
void CloseLeftOverPopups() {
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) return;
        popup->close();
    }
}

constexpr int ProgressScale = 1000;  // thousandths of the file read

}  // namespace

int TForm1::Scaled(int designPixels) {
    return (designPixels * 96 + 60) / 120;
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Converter([this] { return RunYear; }, ConvertedTexts, RunView),
      Run(Grep1, Converter, ConvertedTexts, RunView) {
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

    Button1 = MakeButton(this, "Button1", "ﾌｧｲﾙ変換", 543, 113);
    Button1->setToolTip(Text("変換したいファイル選択・実行"));
    Button3 = MakeButton(this, "Button3", "終了", 543, 183);
    Button3->setToolTip(Text("プログラム終了"));
    ListBox1 = Place(new QListWidget(this), "ListBox1", 36, 135, 454, 41);
    ListBox1->setToolTip(Text("変換しているデータ"));
    ListBox1->setUniformItemSizes(true);
    CSpinEdit1 = Place(new TSpinEdit(this), "CSpinEdit1", 495, 47, 121, 24);
    CSpinEdit1->setToolTip(Text("変換したいデータの西暦年"));
    CSpinEdit1->setRange(1900, 2100);
    CSpinEdit1->setValue(1996);
    ProgressBar1 = Place(new TProgressBar(this), "ProgressBar1", 39, 104, 446, 16);
    ProgressBar1->setToolTip(Text("変換進行状況"));
    ProgressBar1->SetMax(0);
    ProgressBar1->setTextVisible(false);
    Button2 = MakeButton(this, "Button2", "ﾍﾙﾌﾟ", 543, 148);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");  // Qt's dialog never changes the current directory

    // Tab order as designed: Button1, Button3, ListBox1, CSpinEdit1, ProgressBar1, Button2.
    setTabOrder(Button1, Button3);
    setTabOrder(Button3, ListBox1);
    setTabOrder(ListBox1, CSpinEdit1);
    setTabOrder(CSpinEdit1, ProgressBar1);
    setTabOrder(ProgressBar1, Button2);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TForm1::StopRun);

    // Grep1: both dictionary switches off, Cancel false; the run sets OnMatch to the record
    // conversion while it searches.
    Grep1.SetUseFuzzyCharDic(false);
    Grep1.SetUseSynonymDic(false);
    ChooseFile = [this] { return ShowOpenDialog(); };
    ShowMessage = [this](const TBoxMessage& message) { ShowMessageBox(message, this); };
    Ask = [this](const std::string& text, const char* yes, const char* no) {
        return AskQuestion(QString::fromStdString(Cp932ToUtf8(text)), Text(yes), Text(no), this);
    };
    Run.ConfirmReplace = [this](const ReplaceSurvey& survey) {
        // A window closed while it asked stops the run: nothing is replaced then.
        return !CloseRequested &&
               Ask(runmsg::ReplaceQuestion(survey.Changed), "置き換える", "キャンセル") &&
               !CloseRequested;
    };
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // The help file beside the program, or the bare name for the viewer to look for.
    std::string helpFile = ChangeFileExt(ExeName(), ".HLP");
    if (!FileExists(helpFile)) helpFile = ExtractFileName(helpFile);
    HelpFile() = helpFile;
}

void TForm1::SetStartFile(const std::string& fileName) {
    if (fileName.empty()) return;
    QFileInfo file(QFile::decodeName(fileName.c_str()));
    DialogFolder = file.absolutePath();
    DialogFile = file.absoluteFilePath();
}

std::optional<std::string> TForm1::ShowOpenDialog() {
    OpenDialog1->setNameFilter(Text("scdファイル (*.scd)"));
    OpenDialog1->setWindowTitle(Text("ソルベナ0.75のscdファイル"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    if (!DialogFolder.isEmpty()) OpenDialog1->setDirectory(DialogFolder);
    if (!DialogFile.isEmpty()) OpenDialog1->selectFile(DialogFile);
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(OpenDialog1->selectedFiles().first()).toStdString();
}

void TForm1::Button1Click() {
    if (SearchInProgress) {
        StopRun();
        return;
    }
    if (InRun) return;  // the dialog or the end message of a run is open: no second run
    Guarded([this] { ConvertFile(std::nullopt); });
}

void TForm1::ConvertFile(const std::optional<std::string>& dropped) {
    InRun = true;
    struct RunScope {
        TForm1& Form;
        ~RunScope() {
            Form.InRun = false;
            if (Form.CloseRequested) Form.close();
        }
    } scope{*this};

    Run.Begin();
    ShowRunView();
    std::optional<std::string> file = dropped ? dropped : ChooseFile();
    CloseLeftOverPopups();
    if (CloseRequested) return;  // the window was closed meanwhile: it closes now
    if (!file) {
        ShowMessage(TBoxMessage{BoxIcon::Information, runmsg::DialogCancelled(), {}, {}, {}});
        Run.End();
        ShowIdle();
        return;
    }
    // The next dialog opens where this file is.
    DialogFolder = QFileInfo(QFile::decodeName(file->c_str())).absolutePath();
    DialogFile.clear();

    RunOutcome outcome = SearchFile(*file);
    if (!CloseRequested) {
        TBoxMessage message = EndOfRunMessage(outcome);
        if (outcome.Result == RunResult::Failed) message.Listing = StoppingLines(*file);
        ShowMessage(message);
    }
    Run.End();
    ShowIdle();
}

RunOutcome TForm1::SearchFile(const std::string& fileName) {
    // The year of the whole run, whatever is typed into the field meanwhile.
    RunYear = Utf8ToCp932(YearForRun(CSpinEdit1->text()).toStdString());
    RunFileSize = RegularFileSize(fileName);
    RunBytesShown = 0;
    if (RunFileSize > 0) {
        ProgressBar1->SetMax(ProgressScale);
    } else {
        ProgressBar1->SetBusy();  // a pipe or a device: how much is left is unknown
    }
    ProgressBar1->setValue(0);

    std::function<void()> previous = SetProcessMessagesHook(nullptr);
    SetProcessMessagesHook([this, previous] { RunTick(previous); });
    struct SearchScope {
        TForm1& Form;
        std::function<void()> Previous;
        ~SearchScope() {
            SetProcessMessagesHook(Previous);
            Form.SearchInProgress = false;
            Form.Button1->setText(Text("ﾌｧｲﾙ変換"));
            Form.Button1->setToolTip(Text("変換したいファイル選択・実行"));
        }
    } scope{*this, previous};
    SearchInProgress = true;
    Button1->setText(Text("中止"));
    Button1->setToolTip(Text("変換を中止（Esc）"));
    RunView.Restart();

    RunOutcome outcome = Run.Search(fileName, RunYear);
    if (outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData) {
        ProgressBar1->SetMax(ProgressScale);  // the whole file was read
        RunBytesShown = RunFileSize;
        ProgressBar1->setValue(ProgressScale);
    }
    ShowRunView();
    return outcome;
}

std::string TForm1::StoppingLines(const std::string& fileName) {
    if (RegularFileSize(fileName) == 0) return std::string();  // a stream cannot be read again
    CheckReport report = Run.Check(fileName, RunYear);
    std::string listing;
    for (const LineProblem& problem : report.Problems) {
        listing += runmsg::Grouped(problem.LineNo) + Utf8ToCp932("行目: ") + problem.Reason +
                   Utf8ToCp932("\n　「") + problem.Line + Utf8ToCp932("」\n");
    }
    return listing;
}

void TForm1::RunTick(const std::function<void()>& previous) {
    if (!RunView.Due()) return;
    ShowRunView();
    QCoreApplication::processEvents();
    if (previous) previous();
}

void TForm1::ShowRunView() {
    if (std::optional<std::string_view> status = RunView.TakeStatus()) {
        if (status->empty()) {
            ListBox1->clear();
        } else {
            QString text = QString::fromStdString(Cp932ToUtf8(std::string(*status)));
            if (ListBox1->count() != 1) {
                ListBox1->clear();
                ListBox1->addItem(text);
            } else {
                ListBox1->item(0)->setText(text);
            }
        }
    }
    if (SearchInProgress && RunFileSize > 0) {
        RunBytesShown = std::max(RunBytesShown, Grep1.BytesRead());
        ProgressBar1->setValue(ThousandthsRead(RunBytesShown, RunFileSize));
    }
}

void TForm1::ShowIdle() {
    ShowRunView();
    if (ProgressBar1->Max() == 0) ProgressBar1->SetMax(0);  // no busy bar between runs
    ProgressBar1->setValue(0);
}

void TForm1::StopRun() {
    if (SearchInProgress) Grep1.Cancel = true;
}

void TForm1::Button2Click() {
    Guarded([] { HelpCommand(HELP_FINDER, 0); });
}

void TForm1::Button3Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!InRun) {
        event->accept();
        return;
    }
    event->ignore();
    if (CloseRequested) return;
    if (SearchInProgress &&
        !Ask(Utf8ToCp932("変換中です。中止して終了しますか？"), "中止して終了", "続ける"))
        return;
    // Stop the run; the window closes when it has unwound.
    StopRun();
    CloseRequested = true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!InRun && DraggedScdFile(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    std::optional<QString> file = DraggedScdFile(event->mimeData());
    if (InRun || !file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The run starts once the drop is over, so the program the file came from is not kept
    // waiting for the whole run.
    std::string fileName = QFile::encodeName(*file).toStdString();
    QTimer::singleShot(0, this, [this, fileName] {
        if (!InRun) Guarded([&] { ConvertFile(fileName); });
    });
}
