// Command-line arguments on POSIX: main's argv, as they are (the terminal's UTF-8).
#include "platform/Arguments.h"

std::string RawArgument(const std::string& argument) {
    return argument;
}

TArguments::TArguments(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) Texts.emplace_back(argv[i]);
    Point();
}
