// The program's command-line arguments as UTF-8, whatever the system hands over: POSIX passes
// main's argv on; Windows reads the UTF-16 command line (GetCommandLineW), so that names
// outside the ANSI code page (C:\Users\山田\予定) arrive whole. Implementations:
// platform/posix/Arguments.cpp, platform/windows/Arguments.cpp; tested by platform_test (the raw
// form of an argument) and the Windows stage of scripts/test (Japanese file names).
#pragma once

#include <string>
#include <vector>

// The bytes an argument stands for where a tool takes it raw (the PATTERN of sjgrep and sjre
// with --bytes, matched against the file's own CP932 bytes). POSIX hands the program the bytes
// as typed, raw CP932 included: the argument as it is. Windows hands over characters (read from
// the UTF-16 command line): their raw form is their CP932 bytes, as the ANSI command line of a
// Japanese Windows has them; an argument CP932 cannot hold stays as it is.
std::string RawArgument(const std::string& argument);

class TArguments {
  public:
    // argc and argv as main received them.
    TArguments(int argc, char** argv);
    TArguments(const TArguments&) = delete;
    TArguments& operator=(const TArguments&) = delete;

    int Count() const { return static_cast<int>(Texts.size()); }
    // argv-style: Count() pointers and a null one, valid while this object lives.
    char** Values() { return Pointers.data(); }

  private:
    // Points Pointers at Texts, once they are all there.
    void Point() {
        for (std::string& text : Texts) Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
    }

    std::vector<std::string> Texts;
    std::vector<char*> Pointers;
};
