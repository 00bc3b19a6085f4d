// fromv075tov08 on Linux: the Qt window's program (its command line, Qt's start, the window).
// Tested by window_start_test and tool_language_test.
#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Application.h"
#include "platform/Translate.h"
#include "presenter/WindowCommandLine.h"
#include "qt/HelpViewer.h"
#include "qt/MainWindow.h"
#include "qt/QtJapanese.h"
#include "qt/WindowMessages.h"

namespace {

void InstallPlatformHooks() {
    // The window runs the event loop during its runs itself (TForm1's run clock).
    SetMessageBoxHook([](const std::string& text) {
        ShowMessageBox(TBoxMessage{BoxIcon::Information, text, {}, {}, {}}, MessageParent());
    });
    SetExceptionDisplayHook([](const std::string& message) {
        ShowMessageBox(TBoxMessage{BoxIcon::Error, message, {}, {}, {}}, MessageParent());
    });
    SetHelpHook(ShowHelp);
}

// True when Qt has somewhere to show the window: a platform named (QT_QPA_PLATFORM, -platform)
// or a display of X11 or Wayland. Without one Qt would abort the program.
bool DisplayAvailable(int argc, char** argv) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

int RunWindow(int argc, char** argv) {
    QApplication application(argc, argv);  // takes Qt's own options out of argv
    InstallPlatformHooks();
    int status = 1;
    Guarded([&] {
        WindowArguments arguments = ParseWindowArguments(argc, argv);
        if (!arguments.Error.empty()) {
            std::fprintf(stderr, "fromv075tov08: %s\n%s", arguments.Error.c_str(), _(WindowUsage));
            status = 2;
            return;
        }
        if (!InstallJapaneseQtTexts(application))
            std::fprintf(stderr, "fromv075tov08: %s\n",
                         _("Qt's Japanese texts (qt6-translations-l10n) are missing"));
        TForm1 Form1;
        Form1.SetStartFile(arguments.File);
        Form1.move(Form1.screen()->availableGeometry().center() - Form1.rect().center());
        Form1.show();
        status = application.exec();
    });
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    InitTranslation();  // the command-line answers follow the locale; the window stays Japanese
    // Answered before Qt starts, so they work without a display.
    if (std::optional<std::string> answer = WindowInfoAnswer(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
    }
    if (!DisplayAvailable(argc, argv)) {
        std::fputs(
            "fromv075tov08: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY "
            "is set); start it from the desktop, or use scdconv to convert without a window\n",
            stderr);
        return 1;
    }
    try {
        return RunWindow(argc, argv);
    } catch (const std::bad_alloc&) {
        // Before the application object exists, or after it is gone: no box can be shown.
        std::fputs("fromv075tov08: メモリーが足りません\n", stderr);
        return 1;
    }
}
