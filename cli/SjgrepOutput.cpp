// sjgrep's buffered standard output and its colours.
#include "cli/SjgrepOutput.h"

#include <cstdlib>

#include "cli/ToolSupport.h"
#include "platform/Cp932.h"
#include "platform/StandardStreams.h"

namespace {

// Out is flushed once it holds at least this many bytes (64 KiB), even when output is not line
// buffered.
constexpr size_t OutputChunk = 1 << 16;

// GREP_COLORS: "ms=01;31:fn=35:..." and the capability "ne"; other names are passed over.
void ReadGrepColors(TSjgrepColors& colors) {
    const char* setting = std::getenv("GREP_COLORS");
    if (setting == nullptr) return;
    std::string text = setting;
    size_t start = 0;
    // Items split at each ':'; for "ms=01;31:ne" the first item sets Match and the second clears
    // EraseLine, while an empty item or an unknown name changes nothing.
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        size_t eq = item.find('=');
        if (item == "ne") colors.EraseLine = false;
        if (eq != std::string::npos) {
            std::string name = item.substr(0, eq), value = item.substr(eq + 1);
            if (name == "ms" || name == "mt") colors.Match = value;
            if (name == "fn") colors.FileName = value;
            if (name == "ln") colors.LineNumber = value;
            if (name == "bn") colors.ByteOffset = value;
            if (name == "se") colors.Separator = value;
        }
        // Past the last item end equals text.size(), so start passes it and the loop stops.
        start = end + 1;
    }
}

}  // namespace

TSjgrepColors TSjgrepColors::ForRun(bool always, bool autoWhen) {
    TSjgrepColors colors;
    const char* noColor = std::getenv("NO_COLOR");
    const bool terminal = IsTerminal(StandardStream::Output);
    // Always overrides both NO_COLOR and the terminal check; with auto, a set but empty NO_COLOR
    // does not turn colours off.
    colors.On = always || (autoWhen && terminal && (noColor == nullptr || *noColor == '\0'));
    if (colors.On) ReadGrepColors(colors);
    return colors;
}

// Bytes wins over EucJp, and output to a terminal is flushed after every line.
TSjgrepOutput::TSjgrepOutput(bool bytes, bool lineBuffered, TSjgrepColors colors, bool eucJp)
    : Bytes(bytes),
      EucJp(eucJp && !bytes),
      LineBuffered(lineBuffered || IsTerminal(StandardStream::Output)),
      Palette(std::move(colors)) {
    SetRawOutput(bytes);  // --bytes: the file's own bytes, never converted for the terminal
}

void TSjgrepOutput::Text(std::string_view cp932) {
    if (Bytes) {
        Out.append(cp932);
    } else if (EucJp) {
        AppendCp932AsEucJp(Out, cp932);
    } else {
        AppendCp932AsUtf8(Out, cp932);  // straight into the output, no copy per line
    }
}

void TSjgrepOutput::Colored(const std::string& sgr, std::string_view cp932, bool raw) {
    // Raw text goes out unconverted; Text converts CP932 for the terminal unless --bytes is on.
    auto put = [&] { raw ? Raw(cp932) : Text(cp932); };
    if (!Palette.On || sgr.empty()) {
        put();
        return;
    }
    // Unless GREP_COLORS holds "ne", "\x1b[K" follows both the opening SGR and the reset.
    const char* erase = Palette.EraseLine ? "\x1b[K" : "";
    Out += "\x1b[" + sgr + "m" + erase;
    put();
    Out += std::string("\x1b[m") + erase;
}

void TSjgrepOutput::OwnBytes(const std::string& sgr, std::string_view utf8) {
    if (!EucJp) {
        Colored(sgr, utf8, true);
        return;
    }
    // In an EUC-JP terminal the UTF-8 text is converted first, then written raw so it is not
    // converted again.
    const std::string eucJp = TerminalEucJp(utf8);
    Colored(sgr, eucJp, true);
}

void TSjgrepOutput::EndLine() {
    EndLine('\n');
}

void TSjgrepOutput::EndLine(char end) {
    Out += end;
    if (LineBuffered || Out.size() >= OutputChunk) Flush();
}

void TSjgrepOutput::Flush() {
    // With Capture set, output is stored in order, flagged false for lines and true for messages,
    // instead of being written.
    if (Capture != nullptr) {
        if (!Out.empty()) Capture->emplace_back(false, std::move(Out));
        Out.clear();
        return;
    }
    WriteOut(Out);
    Out.clear();
    FlushOut();
}

void TSjgrepOutput::Message(const std::string& text) {
    // Flushing first keeps a message after the lines produced before it.
    Flush();
    if (Capture != nullptr) {
        Capture->emplace_back(true, text);
        return;
    }
    WriteErr(text);
}
