// The window program's message boxes.
#include "app/WindowMessages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <cstdio>
#include <new>

#include "app/RunMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace {

QString FromCp932(const std::string& text) {
    return QString::fromStdString(Cp932ToUtf8(text));
}

// The window manager draws the title beside its own icon and buttons; this much room is left
// for them so that the title is never cut.
constexpr int TitleBarExtras = 160;

// Adds a spacer row across every column, as wide as the title plus TitleBarExtras, which forces
// the box at least that wide. If the layout is not a grid, nothing changes.
void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + TitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The exception display must not throw out of a slot either.
void ShowFailure(const std::exception& e) noexcept {
    try {
        ShowException(e);
    } catch (...) {
        std::fputs("fromv075tov08: an error could not be shown\n", stderr);
    }
}

}  // namespace

QString WindowCaption() {
    return QStringLiteral("FromV0.75ToV0.8");
}

QWidget* MessageParent() {
    // A visible Form1 window is preferred as the parent. Otherwise the active window is used,
    // which may be null.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("Form1") && widget->isVisible()) return widget;
    }
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> MakeMessageBox(const TBoxMessage& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(WindowCaption());
    box->setIcon(message.Icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);  // a quoted record line is never markup
    box->setText(FromCp932(message.Text));
    if (!message.Details.empty()) {
        box->setInformativeText(FromCp932(message.Details));
        // The informative label is found by Qt's internal object name. If it is not found, the
        // details keep Qt's default text format.
        if (auto* details = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
            details->setTextFormat(Qt::PlainText);
    }
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    // The extra button appears only for a message that names a folder. ShowMessageBox recognises
    // it by its object name.
    if (!message.Folder.empty()) {
        QPushButton* open =
            box->addButton(QString::fromUtf8("フォルダを開く"), QMessageBox::ActionRole);
        open->setObjectName("OpenFolder");
    }
    MakeRoomForTitle(*box);
    return box;
}

void ShowMessageBox(const TBoxMessage& message, QWidget* parent) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(message, parent);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    if (clicked != nullptr && clicked->objectName() == QLatin1String("OpenFolder")) {
        // The box is destroyed before OpenFolder runs, so a failure box from OpenFolder is not
        // stacked over it.
        box.reset();
        OpenFolder(message.Folder, parent);
    }
}

void OpenFolder(const std::string& folder, QWidget* parent) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(folder.c_str())))) return;
    // The failure box has no Folder, so it offers no open button and cannot lead back here.
    TBoxMessage failed;
    failed.Icon = BoxIcon::Error;
    failed.Text = Utf8ToCp932("フォルダ「") + runmsg::ForMessage(folder) +
                  Utf8ToCp932("」を開けませんでした。\nファイルマネージャーで開いてください。");
    ShowMessageBox(failed, parent);
}

bool Guarded(const std::function<void()>& body) {
    // Returns true only when body completes. bad_alloc is caught before std::exception, which it
    // derives from. The inner try is there because building the out-of-memory message can itself
    // run out of memory.
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
        try {
            ShowFailure(Exception(runmsg::OutOfMemory()));
        } catch (const std::bad_alloc&) {
            std::fputs("fromv075tov08: out of memory\n", stderr);
        }
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    return false;
}
