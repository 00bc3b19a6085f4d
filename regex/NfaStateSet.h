// TRE_NFAStateSet: a set of NFA state numbers, the identity of a DFA state. It holds its
// members in ascending order, so it costs memory in proportion to its size (not to the NFA's),
// two sets are equal exactly when their member lists are, and walking the members visits the
// NFA states in number order, which the DFA construction relies on. Tested by regex_automata_test.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TRE_NFAStateSet {
  public:
    TRE_NFAStateSet() = default;
    // members must be ascending without repeats.
    explicit TRE_NFAStateSet(std::vector<int32_t> members) : States(std::move(members)) {}

    bool Has(int32_t state) const {
        return std::binary_search(States.begin(), States.end(), state);
    }
    bool Equals(const TRE_NFAStateSet& other) const { return States == other.States; }
    const std::vector<int32_t>& Members() const { return States; }
    size_t Size() const { return States.size(); }
    // The hash a set of these ascending members has.
    static size_t HashOf(const std::vector<int32_t>& members) {
        uint64_t h = members.size();
        for (int32_t m : members) h = (h ^ static_cast<uint32_t>(m)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ h >> 29);
    }

  private:
    std::vector<int32_t> States;
};
