// TBoxMessage: what one of the window's message boxes says - its icon, its main text, the
// figures below it, and the folder it offers to open. The window shows it (WindowMessages.h);
// the tests read it. EndOfRunMessage words how a conversion run ended: the run's own message as
// the main text, then the records and day files written, the folder they are in, and the lines
// skipped as records of other years, and the record lines without a TAB.
// Tested by window_test and presenter_test.
#pragma once

#include <string>

#include "conversion/ConversionRun.h"

enum class BoxIcon { Information, Error };

struct TBoxMessage {
    BoxIcon Icon = BoxIcon::Information;
    std::string Text;     // CP932: the main text
    std::string Details;  // CP932: shown below it, or empty
    std::string
        Folder;  // a folder the box offers to open (a path as the system spells it), or empty
    std::string Listing;  // CP932: every line that would stop the run, shown by 「詳細」; or empty
};

// The message box at the end of a run: errors for a failed run, information otherwise.
TBoxMessage EndOfRunMessage(const RunOutcome& outcome);
// The figures of a run (CP932), one line each; empty when there is nothing to tell.
std::string RunFigures(const RunOutcome& outcome);
