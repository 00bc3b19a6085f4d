// The main window.
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "app/AppIcon.h"
#include "app/ProgressBar.h"
#include "app/RunMessages.h"
#include "app/SpinEdit.h"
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

}  // namespace

int TForm1::Scaled(int designPixels) {
    return (designPixels * 96 + 60) / 120;
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Converter([this] { return YearText(); }, ConvertedTexts, *this),
      Run(Grep1, Converter, ConvertedTexts, *this) {
    SubstituteDesignFonts();
    setObjectName("Form1");
    setWindowTitle("FromV0.75ToV0.8");
    setFixedSize(Scaled(657), Scaled(254));
    setFont(DesignFont("ＭＳ Ｐゴシック", 15));
    setWindowIcon(QIcon(AppIconPixmap()));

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

    Button1 = Place(new QPushButton(Text("ﾌｧｲﾙ変換"), this), "Button1", 543, 113, 75, 25);
    Button1->setToolTip(Text("変換したいファイル選択・実行"));
    Button3 = Place(new QPushButton(Text("終了"), this), "Button3", 543, 183, 75, 25);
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
    Button2 = Place(new QPushButton(Text("ﾍﾙﾌﾟ"), this), "Button2", 543, 148, 75, 25);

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

    // Grep1: both dictionary switches off, Cancel false; the run sets OnMatch to the record
    // conversion while it searches.
    Grep1.SetUseFuzzyCharDic(false);
    Grep1.SetUseSynonymDic(false);
    ChooseFile = [this] { return ShowOpenDialog(); };
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // The help file beside the program, or the bare name for the viewer to look for.
    std::string helpFile = ChangeFileExt(ExeName(), ".HLP");
    if (!FileExists(helpFile)) helpFile = ExtractFileName(helpFile);
    HelpFile() = helpFile;
}

std::string TForm1::YearText() const {
    return Utf8ToCp932(CSpinEdit1->text().toStdString());
}

std::optional<std::string> TForm1::ShowOpenDialog() {
    OpenDialog1->setNameFilter(Text("scdファイル (*.scd)"));
    OpenDialog1->setWindowTitle(Text("ソルベナ0.75のscdファイル"));
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(OpenDialog1->selectedFiles().first()).toStdString();
}

void TForm1::Button1Click() {
    if (InRun) return;  // a run is in progress: no second one
    InRun = true;
    struct RunScope {
        TForm1& Form;
        ~RunScope() {
            Form.InRun = false;
            if (Form.CloseRequested) Form.close();
        }
    } scope{*this};

    try {
        Run.Begin();
        std::optional<std::string> file = ChooseFile();
        if (!file) {
            MessageBox(runmsg::DialogCancelled());
            Run.End();
            return;
        }
        RunOutcome outcome = Run.Search(*file, YearText());
        if (!CloseRequested) MessageBox(outcome.Message);
        Run.End();
    } catch (const std::exception& e) {
        ShowException(e);  // a year text that is no pattern: nothing else follows
    }
}

void TForm1::Button2Click() {
    HelpCommand(HELP_FINDER, 0);
}

void TForm1::Button3Click() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (InRun) {
        // Stop the search; the window closes when the run has unwound.
        Grep1.Cancel = true;
        CloseRequested = true;
        event->ignore();
        return;
    }
    event->accept();
}

void TForm1::SetStatusText(std::string_view text) {
    ListBox1->clear();
    ListBox1->addItem(QString::fromStdString(Cp932ToUtf8(std::string(text))));
}

void TForm1::ClearStatus() {
    ListBox1->clear();
}

void TForm1::SetProgressRange(int max) {
    ProgressBar1->SetMax(max);
}

void TForm1::SetProgressPosition(int position) {
    ProgressBar1->setValue(position);
}
