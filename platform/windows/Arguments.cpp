// Command-line arguments on Windows: the UTF-16 command line split as the C run time splits it
// (CommandLineToArgvW), each argument as UTF-8. main's own argv (in the ANSI code page, where a
// name like 山田 may not fit) is not used. A raw argument (--bytes) is the CP932 form of its
// characters. Tested by platform_test and the Windows stage of scripts/test.
#include "platform/Arguments.h"

#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/windows/WindowsSupport.h"
// After the system's own header, which it builds on.
#include <shellapi.h>

std::string RawArgument(const std::string& argument) {
    try {
        return Utf8ToCp932(argument);
    } catch (const EConvertError&) {
        return argument;
    }
}

TArguments::TArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        for (int i = 0; i < argc; ++i) Texts.emplace_back(argv[i]);
    } else {
        for (int i = 0; i < count; ++i) Texts.push_back(windows::Utf8FromWide(wide[i]));
        LocalFree(wide);
    }
    Point();
}
