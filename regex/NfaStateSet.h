// TRE_NFAStateSet: a bit set of NFA state numbers, the identity of a DFA state. State i is
// bit (i mod 8), least significant first, of byte (i div 8); a set for n states has n/8 + 1
// bytes. All sets of one construction are made for the same n.
#pragma once

#include <cstdint>
#include <string>

class TRE_NFAStateSet {
  public:
    explicit TRE_NFAStateSet(int32_t stateCount)
        : Bytes(static_cast<size_t>(stateCount / 8 + 1), '\0') {}

    bool Has(int32_t state) const { return (Byte(state) >> (state % 8)) & 1; }
    void Include(int32_t state) {
        Bytes[static_cast<size_t>(state / 8)] |= static_cast<char>(1 << (state % 8));
    }
    bool Equals(const TRE_NFAStateSet& other) const { return Bytes == other.Bytes; }
    void IncludeAll(const TRE_NFAStateSet& other) {
        for (size_t i = 0; i < Bytes.size(); ++i) Bytes[i] |= other.Bytes[i];
    }
    // The bytes, for hashing equal sets together.
    const std::string& Key() const { return Bytes; }

  private:
    unsigned char Byte(int32_t state) const {
        return static_cast<unsigned char>(Bytes[static_cast<size_t>(state / 8)]);
    }
    std::string Bytes;
};
