// Searches the files of a tree on every core while the tree is still being walked, with the
// output in path order.
//
// The walker runs on the calling thread and hands each file (or message) to a bounded queue as
// it meets it; worker threads take files from the queue, search each into a slot of its own
// (TCapturedOutput) and write out every slot that is done from the first unwritten one on, so the
// first file's lines print as soon as it has been searched, long before the walk ends. The
// walker waits while it is Window items ahead of the output, so memory stays bounded by the
// outputs of that many files. When the walk is done the calling thread becomes a worker too.
//
// Every worker's grep shares the one compiled pattern of the caller (TGrep::UseCompiledOf: the
// pattern is compiled once and never changed while searched); what a search grows (the byte
// automaton's rows, lazily made states) is in each worker's own grep. Used for -r / -R when
// nothing ties one file's output to another's: not with context lines (the "--" between groups
// runs across files), -q (the first selected line ends everything) or standard input among the
// operands (its lines must show as they arrive). Tested in tests/file_walker_posix_test.cpp
// against the one-thread search, and for output before the walk's end.
#pragma once

#include <functional>
#include <string>

#include "cli/SjgrepOptions.h"

class TGrep;

// One thing to do, in output order: a file to search, or a walker's message to print.
struct TWalkItem {
    std::string Name;
    bool IsMessage = false;
};

// A walk: calls add with each item in order, and returns when the walk is done.
using TWalk = std::function<void(const std::function<void(TWalkItem)>& add)>;

// Whether the options allow the files of the walk to be searched in parallel (see above).
bool WorkersFit(const SjgrepOptions& options);

// Walks, searches the items with workers as they come, writes their output in order and
// returns the exit status of the search (0, 1 or 2, as TSjgrepSearch::ExitStatus). compiled
// holds the pattern (it is shared, not compiled again); workers: the threads that search besides
// the walker (at least 1).
int SearchWhileWalking(const SjgrepOptions& options, const TWalk& walk, const TGrep& compiled,
                       unsigned workers);
