// TBoxMessage: what one of the window's message boxes says - its icon, its main text, the
// figures below it, and the folder it offers to open. The window shows it (WindowMessages.h);
// the tests read it. EndOfRunMessage words how a conversion run ended: the run's own message as
// the main text, then the records and day files written, the folder they are in, and the lines
// skipped as records of other years, the other record-looking lines not converted by reason, and
// the record lines without a TAB; 「詳細」 lists all of those lines.
// Tested by window_messages_test and presenter_test.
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
    // CP932, shown by 「詳細」: every line that would stop the run, then every record-looking line
    // not converted (or converted without its text), with its number and why; or empty.
    std::string Listing;
};

// The message box at the end of a run: errors for a failed run, information otherwise.
TBoxMessage EndOfRunMessage(const RunOutcome& outcome);
// The lines of untaken (CP932), one a line: number, reason and what to do, the line itself.
std::string UntakenListing(const TUntakenLines& untaken, const std::string& year);
// The figures of a run (CP932), one line each; empty when there is nothing to tell.
std::string RunFigures(const RunOutcome& outcome);
