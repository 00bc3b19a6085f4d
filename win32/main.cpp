// fromv075tov08.exe: the converter's window program on Windows. --help and --version answer on
// the console the program was started from, or in a message box when there is none; a FILE
// given is where the file dialog starts. Tested by tests/win32_window_test.sh under Wine.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "presenter/HelpFileLocation.h"
#include "presenter/HelpTopics.h"
#include "presenter/WindowCommandLine.h"
#include "win32/Dialogs.h"
#include "win32/MainWindow.h"
#include "win32/TextWindow.h"

namespace {

using namespace win32;

// The handle text goes to: the standard stream when it leads somewhere (a console, a file, a
// pipe), else the console of the program that started this one, else none.
HANDLE AnswerStream(DWORD stream) {
    HANDLE handle = GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetFileType(handle) != FILE_TYPE_UNKNOWN)
        return handle;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
    handle = GetStdHandle(stream);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Writes an answer of the command line (UTF-8); false when it could not be written.
void Answer(const std::string& text, bool error) {
    HANDLE stream = AnswerStream(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    std::wstring wide = WideFromUtf8(text);
    DWORD mode = 0, written = 0;
    if (stream != nullptr && GetConsoleMode(stream, &mode)) {
        WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else if (stream != nullptr) {
        WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    } else {
        MessageBoxW(nullptr, wide.c_str(), L"fromv075tov08",
                    MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
    }
}

HWND& MainWindowHandle() {
    static HWND window = nullptr;
    return window;
}

bool ShowHelpTopics(const std::string& helpFile, int command, long) {
    if (command != HELP_FINDER) return false;
    std::string path = LocateHelpFileFrom(helpFile, ExeName());
    std::ifstream in;
    if (!path.empty()) in.open(std::filesystem::path(WideFromUtf8(path)), std::ios::binary);
    if (!in) {
        ShowWarning(MainWindowHandle(), "ヘルプファイル「" + helpFile +
                                            "」が見つかりません。\nプログラムと同じフォルダーにあ"
                                            "るか確かめてください。");
        return false;
    }
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ShowHelpWindow(MainWindowHandle(), HelpTopicsFromHtml(html));
    return true;
}

void InstallPlatformHooks() {
    SetMessageBoxHook([](const std::string& text) {
        ShowEndBox(MainWindowHandle(), TBoxMessage{BoxIcon::Information, text, {}, {}, {}});
    });
    SetExceptionDisplayHook([](const std::string& message) {
        ShowEndBox(MainWindowHandle(), TBoxMessage{BoxIcon::Error, message, {}, {}, {}});
    });
    SetHelpHook(ShowHelpTopics);
}

int RunWindow(const std::string& startFile, int showCommand) {
    TComApartment com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                       ICC_UPDOWN_CLASS | ICC_BAR_CLASSES |
                                                       ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    InstallPlatformHooks();
    TMainWindow window;
    window.SetStartFile(startFile);
    if (!window.Create(showCommand)) return 1;
    MainWindowHandle() = FindWindowW(L"FromV075ToV08Window", nullptr);
    return window.RunMessageLoop();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    InitTranslation();  // the command-line answers follow the locale; the window stays Japanese
    TArguments arguments(0, nullptr);
    if (std::optional<std::string> answer =
            WindowInfoAnswer(arguments.Count(), arguments.Values())) {
        Answer(*answer, false);
        return 0;
    }
    WindowArguments parsed = ParseWindowArguments(arguments.Count(), arguments.Values());
    if (!parsed.Error.empty()) {
        Answer("fromv075tov08: " + parsed.Error + "\n" + _(WindowUsage), true);
        return 2;
    }
    try {
        return RunWindow(parsed.File, showCommand);
    } catch (const std::bad_alloc&) {
        MessageBoxW(nullptr, WideFromUtf8("メモリーが足りません").c_str(), WindowCaption,
                    MB_OK | MB_ICONERROR);
        return 1;
    } catch (const std::exception& e) {
        MessageBoxW(nullptr, WideFromCp932(e.what()).c_str(), WindowCaption, MB_OK | MB_ICONERROR);
        return 1;
    }
}
