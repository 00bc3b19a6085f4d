// TConvertedTexts: the record texts a conversion run has converted, kept as the bytes of the day
// files they go to. Each day of the year collects "text CR LF" per record (an empty text adds no
// bytes) in chunks that never move, so the run writes each touched day once, at its end, from
// memory that already holds the file's exact content - no copy, no system call per record.
//
// Memory: the texts, 2 bytes per line end, 2 bytes per record for the run order, and at most an
// eighth of a day's bytes (at least 256) unused at the end of its last chunk. Chunks grow with the
// day, so neither a day nor the list as a whole is ever copied to grow.
//
// The run order stays available (Texts) for the status of a run and for tests.
// Tested by record_converter_test and conversion_run_test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TConvertedTexts {
  public:
    // The bytes of one day file, as pieces in file order, and how many records it holds.
    struct DayContent {
        int Month = 0;
        int Day = 0;
        size_t Records = 0;
        std::vector<std::string_view> Pieces;
    };

    // Appends a record of the day month/day (1..12, 1..31).
    void Add(int month, int day, std::string_view text);
    void clear();
    size_t size() const { return Order.size(); }
    bool empty() const { return Order.empty(); }
    // Days that hold at least one record.
    size_t DayCount() const { return DaysUsed; }

    // Calls visit for every day with records, in date order.
    void ForEachDay(const std::function<void(const DayContent&)>& visit) const;
    // Every text in the order the records were added (a copy: for tests and small displays).
    std::vector<std::string> Texts() const;

  private:
    struct Chunk {
        std::unique_ptr<char[]> Bytes;
        size_t Capacity = 0;
        size_t Used = 0;
    };
    struct DayBytes {
        std::vector<Chunk> Chunks;
        size_t Records = 0;
        size_t Bytes = 0;
    };
    static constexpr int KeyOf(int month, int day) { return month * 32 + day; }
    static constexpr uint16_t EmptyText = 0x8000;  // flag in Order: the record added no bytes

    std::array<DayBytes, 13 * 32> Days;
    std::deque<uint16_t> Order;  // the day key of each record, in run order
    size_t DaysUsed = 0;
};
