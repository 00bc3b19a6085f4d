// Runs one of the command-line tools built beside the tests and captures what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct CliResult {
    std::string Out;
    int Exit = -1;
};

inline std::string ShellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs a shell command line and captures its standard output with its exit status.
inline CliResult RunCommand(const std::string& command) {
    CliResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Out.append(buffer, n);
    int status = pclose(pipe);
    result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The command line that runs a tool below the build folder ("cli/sjre") with the arguments.
inline std::string ToolCommand(const std::string& tool, const std::vector<std::string>& args) {
    std::string command = ShellQuote(std::string(SJ_BINARY_DIR) + "/" + tool);
    for (const auto& arg : args) command += " " + ShellQuote(arg);
    return command;
}

// tool is a path below the build folder ("cli/sjre"); stderr goes to Out too when mergeErr.
inline CliResult RunTool(const std::string& tool, const std::vector<std::string>& args,
                         bool mergeErr = false) {
    return RunCommand(ToolCommand(tool, args) + (mergeErr ? " 2>&1" : " 2>/dev/null"));
}
