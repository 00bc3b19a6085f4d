// fromv075tov08: the converter's window program.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>

#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "app/WindowCommandLine.h"
#include "platform/Application.h"
#include "platform/Cp932.h"

namespace {

// Platform messages arrive as CP932 bytes, so they pass through UTF-8 before Qt gets them.
QString FromCp932(const std::string& text) {
    return QString::fromStdString(Cp932ToUtf8(text));
}

// Sends the platform layer's event pumping, message boxes, exception display and help through Qt.
// It is called only after the QApplication exists, because the dialogs need it.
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
    // Answered before Qt starts, so they work without a display.
    if (std::optional<std::string> answer = WindowInfoAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        // Exit status 2 means the answer was not fully written, for example to a closed pipe.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    WindowArguments arguments = ParseWindowArguments(argc, argv);
    if (!arguments.Error.empty()) {
        // The usage text follows the error line.
        std::fprintf(stderr, "fromv075tov08: %s\n%s", arguments.Error.c_str(), WindowUsage);
        return 2;
    }
    InstallPlatformHooks();
    try {
        TForm1 Form1;
        Form1.SetStartFile(arguments.File);
        // Centres the window on its screen's available area. For example, a centre of (960,520)
        // minus a window centre of (399,299) gives a top-left of (561,221).
        Form1.move(Form1.screen()->availableGeometry().center() - Form1.rect().center());
        Form1.show();
        return application.exec();
    } catch (const std::exception& e) {
        // An exception thrown while building or running the window is reported here and gives exit
        // status 1.
        ShowException(e);
        return 1;
    }
}
