// The names of the compile limits, for messages that say which one a pattern crossed.
#include "regex/RegExpError.h"

#include "regex/Limits.h"

std::string DescribeLimit(TRegExpLimit limit) {
    switch (limit) {
        case TRegExpLimit::TreeNodes:
            return "parse tree nodes (" + std::to_string(relimits::MaxTreeNodes) + ")";
        case TRegExpLimit::TreeVisits:
            return "parse tree walk (" + std::to_string(relimits::MaxTreeVisits) + " visits)";
        case TRegExpLimit::LeafSplitSteps:
            return "character range splitting (" + std::to_string(relimits::MaxLeafSplitSteps) +
                   " steps)";
        case TRegExpLimit::DfaStates:
            return "DFA states (" + std::to_string(relimits::MaxDfaStates) + ")";
        case TRegExpLimit::DfaBytes:
            // The shift divides by 1,048,576 and drops the remainder, so the size shown is rounded
            // down to whole MiB.
            return "DFA memory (" + std::to_string(relimits::MaxDfaBytes >> 20) + " MiB)";
        case TRegExpLimit::DfaSteps:
            return "DFA construction steps (" + std::to_string(relimits::MaxDfaSteps) + ")";
    }
    // Reached only by a value outside the enumerators; with no default case, a compiler can warn
    // when a new limit is left out of the switch.
    return "unknown limit";
}
