// What the conversion run's tests share: conversion_run_test.cpp (every system) and
// conversion_run_posix_test.cpp (the tools through the shell, streams, the system's Japanese
// texts): the fixture, a nearly UTF-8 schedule, and the check that a message is Japanese.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/FolderTransaction.h"
#include "conversion/RunMessages.h"
#include "platform/FolderLock.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

class ConversionRunTest : public TempDirTest {
  protected:
    RunOutcome Convert(const std::string& file, const std::string& year = "1996") {
        Year = year;
        return Run.Run(file, year);
    }
    std::string Day(const std::string& name) {
        return ReadBytes(std::filesystem::path(Year) / name);
    }
    // The names in the folder, the lock's own file aside (where the system needs one).
    size_t FileCount(const std::string& dir) {
        if (!std::filesystem::exists(dir)) return 0;
        return static_cast<size_t>(
            std::count_if(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator(), [](const auto& entry) {
                              return entry.path().filename() != TFolderLock::LockFileName() &&
                                     entry.path().filename() != RunRecordsFolder;
                          }));
    }

    std::string Year = "1996";
    TGrep Grep{nullptr};
    TConvertedTexts Converted;
    FakeView View;
    TRecordConverter Converter{[this] { return Year; }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

// A hundred records in UTF-8 but for one character in CP932 on line 7.
inline std::string NearlyUtf8Schedule() {
    std::string text;
    for (int line = 1; line <= 100; ++line) {
        text += "3/15/1996\t\xE4\xBC\x9A\xE8\xAD\xB0";  // 会議 in UTF-8
        if (line == 7) text += Sj("会");                // and one character in CP932
        text += "\r\n";
    }
    return text;
}

// Every message that carries the reason of the error.
inline std::vector<std::string> ErrorMessages(int error) {
    return {runmsg::FileNotOpened("a.scd", error), runmsg::FileNotRead("a.scd", error),
            runmsg::FolderNotUsable("1996", error),
            runmsg::DayFileNotWritten("1996/SCD19960101.dat", error)};
}

// Every line of the CP932 message holds Japanese (kana or Japanese punctuation): none fell back
// to its English.
inline void ExpectJapaneseLines(const std::string& cp932) {
    auto hasJapanese = [](const std::string& utf8) {
        for (size_t i = 0; i + 1 < utf8.size(); ++i)
            if (static_cast<unsigned char>(utf8[i]) == 0xE3) return true;  // kana, 「」、。
        return false;
    };
    std::istringstream lines(Cp932ToUtf8(cp932));
    for (std::string line; std::getline(lines, line);) EXPECT_TRUE(hasJapanese(line)) << line;
}
