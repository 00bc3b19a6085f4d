// Walking the lines of a file with the grep's line reader.
#include "cli/LineWalker.h"

#include "grep/TxtFile.h"

TLineWalker::TLineWalker(const std::string& fileName) {
    try {
        Reader = std::make_unique<TTxtFile>(fileName, NeverCancel);
    } catch (const EEndOfFile&) {
        // an empty file: no line at all
    }
}

TLineWalker::~TLineWalker() = default;

// The reader's main cursor stands on the LF before the next line: the sentinel before the
// first line, afterwards the end of the line ReadLine completed. ReadChar steps over that LF
// into the next line, and raises EEndOfFile instead when it was the file's last line end.
bool TLineWalker::Next(RE_LineInfo_t& line) {
    if (!Reader) return false;
    try {
        Reader->ReadChar();
        Reader->ReadLine(line);
        return true;
    } catch (const EEndOfFile&) {
        Reader.reset();
        return false;
    }
}
