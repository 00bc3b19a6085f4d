// sjgrep's standard output: one buffer for every printer, written out in large pieces, or after
// every line on a terminal and with --line-buffered; file names and lines shown as UTF-8 (raw
// CP932 with --bytes); the colours of --color.
// Tested through sjgrep by sjgrep_options_test and gnu_grep_compat_test.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Output held back instead of written: pieces of standard output (false) and standard error
// (true) in the order they were made, for a worker whose file is printed later in its turn.
using TCapturedOutput = std::vector<std::pair<bool, std::string>>;

// The SGR sequences of the highlighted parts, from GREP_COLORS (ms or mt, fn, ln, bn, se) over
// grep's defaults. Empty when colour is off.
struct TSjgrepColors {
    bool On = false;
    std::string Match = "01;31";
    std::string FileName = "35";
    std::string LineNumber = "32";
    std::string ByteOffset = "32";  // bn
    std::string Separator = "36";
    // "\33[K" after each sequence (erase to the end of the line), unless GREP_COLORS has "ne".
    bool EraseLine = true;

    // The colours for the run: on for always, and for auto when standard output is a terminal
    // and NO_COLOR is unset or empty.
    static TSjgrepColors ForRun(bool always, bool autoWhen);
};

class TSjgrepOutput {
  public:
    // eucJp: the terminal is EUC-JP (not with bytes): text and own bytes are turned into it.
    TSjgrepOutput(bool bytes, bool lineBuffered, TSjgrepColors colors, bool eucJp = false);

    // CP932 text as the terminal gets it.
    void Text(std::string_view cp932);
    // Bytes as they are.
    void Raw(std::string_view bytes) { Out.append(bytes); }
    // Text in a colour (a field of TSjgrepColors) when colour is on; raw: bytes as they are
    // (file names).
    void Colored(const std::string& sgr, std::string_view cp932, bool raw = false);
    // The own bytes of a line of a decoded input (its UTF-8) in a colour: as they are, but on an
    // EUC-JP terminal in EUC-JP.
    void OwnBytes(const std::string& sgr, std::string_view utf8);
    // An output line has ended: written out now when line-buffered, or when much is held.
    void EndLine();
    // The same with this end instead of a line feed (the NUL of -Z after a listed name).
    void EndLine(char end);
    void Flush();
    // A message on standard error, after what standard output holds so far.
    void Message(const std::string& text);

    const TSjgrepColors& Colors() const { return Palette; }

    // From now on Flush and Message append to capture instead of writing (null: write again).
    void CaptureTo(TCapturedOutput* capture) { Capture = capture; }

  private:
    const bool Bytes;
    const bool EucJp;
    const bool LineBuffered;
    const TSjgrepColors Palette;
    std::string Out;
    TCapturedOutput* Capture = nullptr;
};
