// The window program's message boxes.
#include "qt/WindowMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"

namespace {

// The presenter's texts are CP932 bytes; they are turned into UTF-8 first because
// QString::fromStdString reads its bytes as UTF-8.
QString FromCp932(const std::string& text) {
    return QString::fromStdString(Cp932ToUtf8(text));
}

// The window manager draws the title beside its own icon and buttons; this much room is left
// for them so that the title is never cut.
constexpr int TitleBarExtras = 160;
// Beside the text: the icon, the spacing and the margins.
constexpr int IconAndMargins = 110;
// Lines wider than this wrap, so that a box stays well within a screen of 800 x 600.
constexpr int WidestBox = 600;

// Qt sizes a box by its main text alone and wraps the lines below it to that width; the box is
// made wide enough for its title and, up to WidestBox, for its longest line.
void SetMinimumWidth(QMessageBox& box, const QStringList& lines) {
    // The spacer below needs the box's grid layout; when the layout is not a grid, the width is
    // left to Qt.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, box.fontMetrics().horizontalAdvance(line));
    // For example, a title 200 pixels wide asks for 360; a longest line of 700 asks for min(810,
    // 600) = 600; the box gets the larger, 600.
    int width = std::max(box.fontMetrics().horizontalAdvance(box.windowTitle()) + TitleBarExtras,
                         std::min(longest + IconAndMargins, WidestBox));
    // A spacer of zero height spanning every column in a new last row sets the minimum width
    // without adding any height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A message box that opens with its centre on its parent's. Qt centres a dialog a title bar's
// height above its parent's centre; the box is placed once its size is known, before it is
// mapped.
class TCentredMessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        // The base handler runs first because the box's size is final only after it; centring
        // before that would use a stale size.
        QMessageBox::showEvent(event);  // sizes the box to its text
        QWidget* parent = parentWidget();
        // Without a visible parent, Qt's own placement stands.
        if (parent == nullptr || !parent->isVisible()) return;
        QRect place = geometry();
        // The centre is taken from the parent's top-level window, so a box whose parent is a
        // widget inside the window is still centred on the whole window.
        place.moveCenter(parent->window()->geometry().center());
        setGeometry(place);
    }
};

}  // namespace

QString WindowCaption() {
    return QStringLiteral("FromV0.75ToV0.8");
}

QWidget* MessageParent() {
    // The main window is found by its object name, so that boxes raised away from it still open
    // over it; a hidden main window is passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Form1") && widget->isVisible()) return widget;
    }
    // This may be null when no window of the application is active, and the box then has no
    // parent.
    return QApplication::activeWindow();
}

namespace {

std::unique_ptr<QMessageBox> MakeBox(QMessageBox::Icon icon, const QString& text,
                                     const QString& details, QWidget* parent) {
    // The centring subclass is returned as a plain QMessageBox, so every box made here opens
    // centred on its parent.
    std::unique_ptr<QMessageBox> box = std::make_unique<TCentredMessageBox>(parent);
    box->setWindowTitle(WindowCaption());
    box->setIcon(icon);
    box->setTextFormat(Qt::PlainText);  // a quoted record line is never markup
    box->setText(text);
    if (!details.isEmpty()) {
        box->setInformativeText(details);
        // The informative label is found by Qt's own object name for it; if no such child is
        // found, the details keep the label's default text format.
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
            label->setTextFormat(Qt::PlainText);
    }
    // OK is the only standard button, the default and the answer of Esc; the question boxes clear
    // it and add their own answers.
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(const TBoxMessage& message, QWidget* parent) {
    std::unique_ptr<QMessageBox> box =
        MakeBox(message.Icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                FromCp932(message.Text), FromCp932(message.Details), parent);
    // Buttons are told apart by object name, which the callers read after exec to choose what to
    // do.
    if (!message.Folder.empty()) {
        QPushButton* open =
            box->addButton(QString::fromUtf8("フォルダーを開く"), QMessageBox::ActionRole);
        open->setObjectName("OpenFolder");
    }
    if (!message.Listing.empty()) {
        QPushButton* details = box->addButton(QString::fromUtf8("詳細"), QMessageBox::ActionRole);
        details->setObjectName("Details");
    }
    // Text and details are joined and split at line breaks, so the widest line of either sets the
    // width.
    SetMinimumWidth(*box, (box->text() + "\n" + box->informativeText()).split('\n'));
    return box;
}

namespace {

// Every line that would stop the run, in a window of its own with a list that scrolls, above
// its OK button.
void ShowListing(const std::string& listing, QWidget* parent,
                 const char* heading =
                     "変換を止める行と、変換しなかった行の一覧です。行番号の行を直"
                     "して、もう一度変換してください。") {
    QDialog dialog(parent);
    dialog.setObjectName("Listing");
    dialog.setWindowTitle(WindowCaption());
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromUtf8(heading), &dialog));
    auto* list = new QPlainTextEdit(FromCp932(listing), &dialog);
    list->setObjectName("ListingText");
    list->setReadOnly(true);
    // The minimum size keeps the list readable however short the listing is.
    list->setMinimumSize(520, 240);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

}  // namespace

void ShowMessageBox(const TBoxMessage& message, QWidget* parent) {
    // Each pass builds a new box, because a pressed button closes it; 「詳細」 shows the listing and
    // then loops to show the same message again.
    while (true) {
        std::unique_ptr<QMessageBox> box = MakeMessageBox(message, parent);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // The name is read before the box is destroyed, as the button belongs to the box and goes
        // with it.
        QString name = clicked != nullptr ? clicked->objectName() : QString();
        // The box is gone before the listing or the folder opens, so the two never show at once.
        box.reset();
        if (name == QLatin1String("Details")) {
            ShowListing(message.Listing, parent);
            continue;  // back to the message
        }
        if (name == QLatin1String("OpenFolder")) OpenFolder(message.Folder, parent);
        return;
    }
}

bool AskQuestion(const QString& text, const QString& yes, const QString& no, QWidget* parent) {
    std::unique_ptr<QMessageBox> box = MakeBox(QMessageBox::Question, text, QString(), parent);
    box->setStandardButtons(QMessageBox::NoButton);
    QPushButton* yesButton = box->addButton(yes, QMessageBox::AcceptRole);
    QPushButton* noButton = box->addButton(no, QMessageBox::RejectRole);
    yesButton->setObjectName("Yes");
    noButton->setObjectName("No");
    box->setDefaultButton(noButton);
    box->setEscapeButton(noButton);
    SetMinimumWidth(*box, text.split('\n'));
    box->exec();
    // Any way of closing other than the first answer, Esc included, gives false.
    return box->clickedButton() == yesButton;
}

QuestionAnswer AskThreeWay(const TQuestion& question, QWidget* parent) {
    // The text is converted once; every pass of the loop reuses it.
    const QString text = FromCp932(question.Text);
    while (true) {
        std::unique_ptr<QMessageBox> box = MakeBox(QMessageBox::Question, text, QString(), parent);
        box->setStandardButtons(QMessageBox::NoButton);
        QPushButton* yes = box->addButton(QString::fromUtf8(question.Yes), QMessageBox::AcceptRole);
        QPushButton* middle =
            question.Middle != nullptr
                ? box->addButton(QString::fromUtf8(question.Middle), QMessageBox::AcceptRole)
                : nullptr;
        QPushButton* no = box->addButton(QString::fromUtf8(question.No), QMessageBox::RejectRole);
        // 「詳細」 is offered only when the question has a listing; details stays null otherwise.
        QPushButton* details = question.Listing.empty() ? nullptr
                                                        : box->addButton(QString::fromUtf8("詳細"),
                                                                         QMessageBox::ActionRole);
        yes->setObjectName("Yes");
        no->setObjectName("No");
        if (middle != nullptr) middle->setObjectName("Middle");
        if (details != nullptr) details->setObjectName("Details");
        box->setDefaultButton(no);
        box->setEscapeButton(no);
        SetMinimumWidth(*box, text.split('\n'));
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // After this the button pointers are only compared with clicked, never used.
        box.reset();
        // The null test matters: with no listing, details is null, and a box closed without a
        // button would otherwise match it and loop.
        if (clicked != nullptr && clicked == details) {
            ShowListing(question.Listing, parent, "内容が変わる日ファイルの一覧です。");
            continue;  // back to the question
        }
        // A box closed without any button, like No and Esc, answers No.
        if (clicked == yes) return QuestionAnswer::Yes;
        if (clicked != nullptr && clicked == middle) return QuestionAnswer::Middle;
        return QuestionAnswer::No;
    }
}

bool ShowMessageBoxOfferingUndo(const TBoxMessage& message, QWidget* parent) {
    // Same end box with 「元に戻す」 and no all-years button; only Undo gives true.
    return ShowMessageBoxOfferingAllYears(message, true, false, parent) == EndBoxAnswer::Undo;
}

EndBoxAnswer ShowMessageBoxOfferingAllYears(const TBoxMessage& message, bool undo, bool allYears,
                                            QWidget* parent) {
    while (true) {
        std::unique_ptr<QMessageBox> box = MakeMessageBox(message, parent);
        // The extra buttons are added after those of MakeMessageBox, in this order: all years,
        // then undo.
        if (allYears) {
            QPushButton* all =
                box->addButton(QString::fromUtf8(AllYearsCaption), QMessageBox::ActionRole);
            all->setObjectName("AllYears");
        }
        if (undo) {
            QPushButton* button =
                box->addButton(QString::fromUtf8("元に戻す"), QMessageBox::ActionRole);
            button->setObjectName("Undo");
        }
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        QString name = clicked != nullptr ? clicked->objectName() : QString();
        box.reset();
        if (name == QLatin1String("Details")) {
            ShowListing(message.Listing, parent);
            continue;
        }
        // Opening the folder does not end the choice in its own way: the box then answers Close.
        if (name == QLatin1String("OpenFolder")) OpenFolder(message.Folder, parent);
        if (name == QLatin1String("Undo")) return EndBoxAnswer::Undo;
        if (name == QLatin1String("AllYears")) return EndBoxAnswer::AllYears;
        // OK, Esc, a box closed without a button and 「フォルダーを開く」 all answer Close.
        return EndBoxAnswer::Close;
    }
}

void ShowWarningBox(const QString& text, QWidget* parent) {
    std::unique_ptr<QMessageBox> box = MakeBox(QMessageBox::Warning, text, QString(), parent);
    SetMinimumWidth(*box, text.split('\n'));
    box->exec();
}

namespace {

std::function<bool()>& HandlerCheck() {
    // A function-local static, made on first use, shared by FolderHandlerExists and
    // SetFolderHandlerCheck; empty means the desktop is asked.
    static std::function<bool()> check;
    return check;
}

bool DesktopHasFolderHandler() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("inode/directory")});
    // The query is given five seconds; one that hangs is killed and counted as no handler, so the
    // window is not held up longer.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    // A handler counts only when xdg-mime ends normally with code 0 and prints a non-blank name.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool FolderHandlerExists() {
    // An installed check replaces the xdg-mime query; without one the desktop is asked again on
    // every call, with nothing kept.
    return HandlerCheck() ? HandlerCheck()() : DesktopHasFolderHandler();
}

std::function<bool()> SetFolderHandlerCheck(std::function<bool()> check) {
    // The current check is moved out before the new one goes in, so the caller can put it back
    // later.
    std::function<bool()> previous = std::move(HandlerCheck());
    HandlerCheck() = std::move(check);
    return previous;
}

void OpenFolder(const std::string& folder, QWidget* parent) {
    // The path is decoded as the system spells file names, not as UTF-8 or CP932.
    QString path = QFile::decodeName(folder.c_str());
    // openUrl is tried only when a handler exists; when either fails, the warning below is shown
    // instead.
    if (FolderHandlerExists() && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    ShowWarningBox(
        QString::fromUtf8("フォルダー「%1」を開けませんでした（フォルダーを開くアプリケー"
                          "ションが設定されていません）。\n"
                          "ファイルマネージャーで開いてください。")
            .arg(path),
        parent);
}
