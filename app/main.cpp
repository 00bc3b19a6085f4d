// fromv075tov08: the converter's window program.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/Cp932.h"

namespace {

QString FromCp932(const std::string& text) {
    return QString::fromStdString(Cp932ToUtf8(text));
}

void InstallPlatformHooks() {
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    SetMessageBoxHook([](const std::string& text) {
        QMessageBox::information(QApplication::activeWindow(), "fromv075tov08", FromCp932(text));
    });
    SetExceptionDisplayHook([](const std::string& message) {
        QMessageBox::critical(QApplication::activeWindow(), "fromv075tov08", FromCp932(message));
    });
    SetHelpHook(ShowHelp);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    InstallPlatformHooks();
    try {
        TForm1 Form1;
        Form1.move(Form1.screen()->availableGeometry().center() - Form1.rect().center());
        Form1.show();
        return application.exec();
    } catch (const std::exception& e) {
        ShowException(e);
        return 1;
    }
}
