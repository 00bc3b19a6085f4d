// Times the window's conversion run on Qt's offscreen platform, to compare with scdconv on the
// same file: the window is shown, the file is chosen, and the run goes to its end message with
// the status list, the progress bar and the event loop on their clock, as for a user.
//   window_run FILE [YEAR] [REPEATS]
// Prints the best time in seconds on stdout; what the runs reported on stderr. Each run writes
// into a temporary directory of its own.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Application.h"
#include "platform/Cp932.h"
#include "qt/MainWindow.h"
#include "qt/SpinEdit.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: window_run FILE [YEAR] [REPEATS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string file = QDir::current().absoluteFilePath(argv[1]).toStdString();
    const int year = argc > 2 ? std::atoi(argv[2]) : 1996;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    const QString start = QDir::currentPath();

    double best = -1;
    for (int i = 0; i < repeats; ++i) {
        QTemporaryDir out;
        QDir::setCurrent(out.path());
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();
        form.CSpinEdit1->setValue(year);
        form.ChooseFile = [&] { return std::optional<std::string>(file); };
        TBoxMessage shown;
        form.ShowMessage = [&](const TBoxMessage& message) { shown = message; };
        int refreshes = 0;
        SetProcessMessagesHook([&] { ++refreshes; });  // called on each tick of the run's clock

        auto began = std::chrono::steady_clock::now();
        form.Button1Click();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

        SetProcessMessagesHook(nullptr);
        QDir::setCurrent(start);
        if (best < 0 || seconds < best) best = seconds;
        std::fprintf(stderr, "window run %d: %.3f s, %d refreshes: %s\n", i + 1, seconds, refreshes,
                     Cp932ToUtf8(shown.Text).c_str());
    }
    std::printf("%.3f\n", best);
    return 0;
}
