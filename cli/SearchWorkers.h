// Searches the files of a tree on every core while the output stays in path order.
//
// Each worker has its own grep (its own copy of the compiled pattern, so its own lazily grown
// automaton and search plan: nothing mutable is shared between threads), its own searcher and
// printers, and holds each file's output back (TCapturedOutput); the calling thread is one of
// them. A file's output is written as soon as it and all before it in the list are done, by
// the worker that finds it so. Workers run at most Window files ahead of the output, so memory
// stays bounded by the outputs of that many files.
//
// Used for -r / -R with two or more files when nothing ties one file's output to another's:
// not with context lines (the "--" between groups runs across files), -q (the first selected
// line ends everything) or standard input among the files (its lines must show as they
// arrive). Tested in tests/file_walker_test.cpp against the one-thread search.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/SjgrepOptions.h"

class TGrep;

// One thing to do, in output order: a file to search, or a walker's message to print.
struct TWalkItem {
    std::string Name;
    bool IsMessage = false;
};

// Whether the options allow the files to be searched in parallel (see above).
bool WorkersFit(const SjgrepOptions& options, const std::vector<TWalkItem>& items);

// Searches the items with workers, writes their output in order and returns the exit status of
// the search (0, 1 or 2, as TSjgrepSearch::ExitStatus). setPattern gives a worker's grep the
// pattern (already known to compile). workers: the threads to use (at least 1).
int SearchWithWorkers(const SjgrepOptions& options, const std::vector<TWalkItem>& items,
                      const std::function<void(TGrep&)>& setPattern, unsigned workers);
