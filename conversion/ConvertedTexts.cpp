// The run's converted texts, grouped by day file.
#include "conversion/ConvertedTexts.h"

#include <algorithm>
#include <cstring>

namespace {

// New chunks hold an eighth of the bytes the day already has, clamped to these bounds, so a day
// grows by few allocations and wastes little. For example, 1,000 bytes give 256, 10,000 give
// 1,250, and 1,000,000 give 65,536.
constexpr size_t MinChunk = 256;
constexpr size_t MaxChunk = 64 * 1024;

}  // namespace

void TConvertedTexts::Add(int month, int day, std::string_view text) {
    int key = KeyOf(month, day);
    DayBytes& days = Days[key];
    // The first record of a day counts that day once in DaysUsed; later records only raise
    // Records.
    if (days.Records++ == 0) ++DaysUsed;
    // Keys run up to 12 * 32 + 31 = 415, so the 0x8000 flag never collides with a key. Texts
    // indexes Days and its cursors by the same key.
    Order.push_back(static_cast<uint16_t>(key | (text.empty() ? EmptyText : 0)));
    if (text.empty()) return;

    // A record is never split between chunks, so Texts can find it again by its CR LF (record
    // texts hold no CR or LF).
    const size_t need = text.size() + 2;
    if (days.Chunks.empty() || days.Chunks.back().Capacity - days.Chunks.back().Used < need) {
        // A record longer than the clamped size gets a chunk of exactly its own size, for example
        // a 70,000-byte text with CR LF gets 70,002.
        size_t capacity = std::max(need, std::clamp(days.Bytes / 8, MinChunk, MaxChunk));
        days.Chunks.push_back(Chunk{std::make_unique_for_overwrite<char[]>(capacity), capacity, 0});
    }
    Chunk& chunk = days.Chunks.back();
    std::memcpy(chunk.Bytes.get() + chunk.Used, text.data(), text.size());
    std::memcpy(chunk.Bytes.get() + chunk.Used + text.size(), "\r\n", 2);
    chunk.Used += need;
    days.Bytes += need;
}

void TConvertedTexts::clear() {
    for (DayBytes& days : Days) days = DayBytes();
    Order = std::deque<uint16_t>();  // gives its memory back, unlike clear()
    DaysUsed = 0;
}

void TConvertedTexts::ForEachDay(const std::function<void(const DayContent&)>& visit) const {
    DayContent content;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const DayBytes& days = Days[KeyOf(month, day)];
            // Keys 0..31 and days beyond a month's end are never filled by Add unless the caller
            // passes them, so they are skipped here.
            if (days.Records == 0) continue;
            content.Month = month;
            content.Day = day;
            content.Records = days.Records;
            content.Pieces.clear();
            for (const Chunk& chunk : days.Chunks)
                content.Pieces.emplace_back(chunk.Bytes.get(), chunk.Used);
            visit(content);
        }
    }
}

std::vector<std::string> TConvertedTexts::Texts() const {
    // A read position per day: the chunk and the offset in it.
    struct Cursor {
        size_t ChunkIndex = 0;
        size_t Offset = 0;
    };
    std::array<Cursor, 13 * 32> cursors{};
    std::vector<std::string> texts;
    texts.reserve(Order.size());
    for (uint16_t entry : Order) {
        if (entry & EmptyText) {
            texts.emplace_back();
            continue;
        }
        const DayBytes& days = Days[entry];
        Cursor& cursor = cursors[entry];
        // Add only starts a chunk when it writes a record into it, so a chunk's Used is never 0,
        // and a finished chunk means the next record starts the next chunk.
        if (cursor.Offset == days.Chunks[cursor.ChunkIndex].Used) {
            ++cursor.ChunkIndex;
            cursor.Offset = 0;
        }
        const Chunk& chunk = days.Chunks[cursor.ChunkIndex];
        const char* start = chunk.Bytes.get() + cursor.Offset;
        // The CR that ends this record lies inside the chunk, since records are never split;
        // adding 2 steps past CR LF.
        const char* cr =
            static_cast<const char*>(std::memchr(start, '\r', chunk.Used - cursor.Offset));
        texts.emplace_back(start, static_cast<size_t>(cr - start));
        cursor.Offset += static_cast<size_t>(cr - start) + 2;
    }
    return texts;
}
