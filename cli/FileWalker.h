// Turns sjgrep's FILE operands into the files to search, in a fixed order: each operand in turn,
// and with -r / -R each folder's tree depth first, the entries of a folder sorted by their names'
// bytes (so the output is in path order whatever order the system lists them in).
//
// What is met inside a folder: regular files are searched; folders are entered (unless their name
// matches an --exclude-dir GLOB); a link (a symbolic link; on Windows a junction too) is skipped
// with -r and followed with -R (a link whose target is missing is handed on as a file, so that
// the search reports it); FIFOs, sockets and devices are skipped, so a tree walk never blocks on
// one. A folder that is its own ancestor
// (a loop through links or bind mounts) is entered once: "NAME: warning: recursive directory
// loop", as the common grep says it. An operand that names a folder without -r is handed on as a
// file (its search reports that it is a folder).
//
// --include / --exclude GLOBs (GlobMatch.h: fnmatch's rules, no flags) apply to the base name of a
// file met in a tree and to a FILE operand (any suffix of it after a "/"); the last GLOB that
// matches decides, and a name that none matches is searched unless the first of them is an
// --include. --exclude-dir applies to the base name of each folder met in a tree and to a folder
// operand.
//
// Names are printed as reached: OPERAND/sub/file, with the operand's trailing "/" dropped; with
// -r and no operand the tree of "." is walked and named without "./". The walker joins names with
// the system's separator ("/"; "\" on Windows, where "/" in an operand is kept as typed).
//
// What the system does (listing a folder, following a link, telling folders apart) is asked of
// platform/FolderWalk.h, so that the walk is the same on every system. Tested in
// tests/file_walker_test.cpp; the GLOBs in tests/glob_match_test.cpp.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FolderWalk.h"

struct TWalkOptions {
    bool Recursive = false;    // -r or -R
    bool FollowLinks = false;  // -R: symbolic links inside folders are followed
    // --include (true) and --exclude (false) GLOBs in command-line order.
    std::vector<std::pair<std::string, bool>> FileGlobs;
    std::vector<std::string> ExcludeDirGlobs;
};

class TFileWalker {
  public:
    using TVisit = std::function<void(const std::string& name)>;
    using TWarn = std::function<void(const std::string& message)>;

    // warn receives "NAME: ..." texts (without a program name) for loops and for folders that
    // cannot be read; the caller decides how to show them (or not, with -s).
    TFileWalker(TWalkOptions options, TWarn warn);

    // Calls visit for each file to search, in order. No operands with Recursive means ".".
    void Walk(const std::vector<std::string>& operands, const TVisit& visit);

    // A folder could not be read (an error for the exit status; loops are only warnings).
    bool HadError() const { return Error; }

    // Whether a file with this base name (or operand) is searched by the --include / --exclude
    // GLOBs.
    bool FileIncluded(const std::string& name, bool operand) const;
    bool DirExcluded(const std::string& name, bool operand) const;

  private:
    void WalkDir(const std::string& path, const std::string& prefix, const TVisit& visit);

    TWalkOptions Options;
    TWarn Warn;
    std::vector<TFileIdentity> Ancestors;
    bool Error = false;
};
