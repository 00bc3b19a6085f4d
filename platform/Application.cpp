// Process-wide application hooks.
#include "platform/Application.h"

#include "platform/Files.h"

#include <iostream>
#include <utility>
#include <vector>

namespace {

// Each hook is a function-local static, so it is built on first use, whatever order other files'
// static initializers call the setters in.
std::function<void()>& Hook() {
    static std::function<void()> hook;
    return hook;
}

std::function<void(const std::string&)>& MessageBoxFunction() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<void(const std::string&)>& ExceptionDisplayFunction() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::function<bool(const std::string&, int, long)>& HelpFunction() {
    static std::function<bool(const std::string&, int, long)> hook;
    return hook;
}

// Where the last component of a path starts, less one; npos when it has no separator.
size_t LastSeparator(const std::string& path) {
    // Counting down from size keeps i - 1 in range, so an empty path returns npos without reading
    // a byte; "a/b.c" gives 1.
    for (size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

}  // namespace

void MessageBox(const std::string& text) {
    // An empty std::function tests false, so once a hook is reset with an empty one, the text goes
    // to stderr again.
    if (MessageBoxFunction()) {
        MessageBoxFunction()(text);
    } else {
        std::cerr << text << "\n";
    }
}

std::function<void(const std::string&)> SetMessageBoxHook(
    std::function<void(const std::string&)> hook) {
    // std::exchange hands back the previous hook, so a caller can put it back when done.
    return std::exchange(MessageBoxFunction(), std::move(hook));
}

void ShowException(const std::exception& e) {
    if (ExceptionDisplayFunction()) {
        ExceptionDisplayFunction()(e.what());
    } else {
        std::cerr << e.what() << "\n";
    }
}

std::function<void(const std::string&)> SetExceptionDisplayHook(
    std::function<void(const std::string&)> hook) {
    return std::exchange(ExceptionDisplayFunction(), std::move(hook));
}

std::string& HelpFile() {
    static std::string file;
    return file;
}

bool HelpCommand(int command, long data) {
    // Without a hook this answers false and calls nothing; the hook gets HelpFile's value at the
    // time of the call.
    return HelpFunction() && HelpFunction()(HelpFile(), command, data);
}

std::function<bool(const std::string&, int, long)> SetHelpHook(
    std::function<bool(const std::string&, int, long)> hook) {
    return std::exchange(HelpFunction(), std::move(hook));
}

void ProcessMessages() {
    if (Hook()) Hook()();
}

std::function<void()> SetProcessMessagesHook(std::function<void()> hook) {
    return std::exchange(Hook(), std::move(hook));
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
    size_t slash = LastSeparator(path);
    size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a directory name: "dir.d/file" becomes
    // "dir.d/file.HLP", while "a/b.exe" becomes "a/b.HLP".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
    return path.substr(0, dot) + ext;
}

std::string ExtractFileName(const std::string& path) {
    size_t slash = LastSeparator(path);
    // A path ending in a separator gives an empty name; "a/b" gives "b".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
