// The lines a grep reports, as (line number, text) pairs, so that tests compare whole searches.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "grep/Grep.h"

using Reports = std::vector<std::pair<int64_t, std::string>>;

// Runs search() (a call of one of grep's search routines) and collects what it reports.
template <typename F>
Reports CollectReports(TGrep& grep, F search) {
    Reports reports;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& info) {
        reports.emplace_back(info.LineNo, info.Line);
    };
    search();
    return reports;
}
