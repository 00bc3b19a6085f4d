// Parallel search of a tree while it is walked, with output in path order (see SearchWorkers.h).
#include "cli/SearchWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/SjgrepSearch.h"
#include "cli/ToolSupport.h"
#include "grep/Grep.h"

namespace {

constexpr size_t Window = 64;  // items the walk may run ahead of the output
// While the walk goes on, what has been written is flushed at most this often: the first lines
// show at once, and a tree with many matching files costs few writes.
constexpr auto FlushEvery = std::chrono::milliseconds(20);

struct TSlot {
    explicit TSlot(TWalkItem item) : Item(std::move(item)) {}
    TWalkItem Item;
    TCapturedOutput Output;
    std::atomic<bool> Done = false;
};

// The queue: the walker appends slots, the workers take them in order, and whichever thread
// holds the writer's lock writes the done slots from the first unwritten one on (the others go
// on searching, so no worker waits for another). Slots are held by pointer, so a slot a worker
// fills stays where it is while the walker appends more.
class TWorkers {
  public:
    TWorkers(const SjgrepOptions& options, const TGrep& compiled)
        : Options(options), Compiled(compiled) {}

    int Run(const TWalk& walk, unsigned count) {
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
        struct TEndOfWalk {  // however the walk ends, the workers are told and joined
            TWorkers& Workers;
            std::vector<std::thread>& Threads;
            ~TEndOfWalk() {
                Workers.EndWalk();
                for (std::thread& thread : Threads) thread.join();
            }
        };
        {
            TEndOfWalk end{*this, threads};
            walk([this](TWalkItem item) { Add(std::move(item)); });
            EndWalk();
            Work();  // the walk is done: this thread searches too
        }
        WriteReady();
        FlushOut();
        return Status();
    }

  private:
    void Add(TWalkItem item) {
        if (Unflushed && Writer.try_lock()) {
            FlushIfDue();
            Writer.unlock();
        }
        std::unique_lock lock(Queue);
        Room.wait(lock, [this] { return Slots.size() < Written + Window; });
        Slots.push_back(std::make_unique<TSlot>(std::move(item)));
        Ready.notify_one();
    }

    void EndWalk() {
        std::lock_guard lock(Queue);
        WalkDone = true;
        Ready.notify_all();
    }

    // The next slot to search, waiting for the walk; null when the walk is done and every slot
    // has been taken.
    TSlot* Take() {
        std::unique_lock lock(Queue);
        Ready.wait(lock, [this] { return Next < Slots.size() || WalkDone; });
        return Next < Slots.size() ? Slots[Next++].get() : nullptr;
    }

    void Work() {
        TGrep grep(nullptr);
        grep.UseCompiledOf(Compiled);
        TSjgrepSearch search(grep, Options);
        while (TSlot* slot = Take()) {
            if (slot->Item.IsMessage) {
                if (!Options.NoMessages)
                    slot->Output.emplace_back(true, "sjgrep: " + slot->Item.Name + "\n");
            } else {
                search.CaptureTo(&slot->Output);
                search.SearchFile(slot->Item.Name);
                search.Flush();
                search.CaptureTo(nullptr);
            }
            slot->Done = true;
            WriteReady();
        }
        std::lock_guard lock(Queue);
        Statuses.push_back(search.ExitStatus());
    }

    // The first unwritten slot when it is done, else null.
    TSlot* FirstToWrite() {
        std::lock_guard lock(Queue);
        return Written < Slots.size() && Slots[Written]->Done ? Slots[Written].get() : nullptr;
    }

    // Writes the done slots from the first unwritten one on, unless another thread is at it. A
    // slot that becomes done while the writer holds the lock is seen by its check after
    // unlocking, so none is left behind.
    void WriteReady() {
        while (FirstToWrite() != nullptr) {
            if (!Writer.try_lock()) return;
            while (TSlot* slot = FirstToWrite()) {
                if (!slot->Output.empty()) Unflushed = true;
                Write(*slot);
                std::lock_guard lock(Queue);
                Slots[Written].reset();
                ++Written;
                Room.notify_all();
            }
            if (Unflushed) FlushIfDue();
            Writer.unlock();
        }
    }

    // With the writer's lock: flushes what was written unless the last flush was very recent
    // (the end of the search flushes the rest).
    void FlushIfDue() {
        const auto now = std::chrono::steady_clock::now();
        if (now - LastFlush < FlushEvery) return;
        FlushOut();
        LastFlush = now;
        Unflushed = false;
    }

    static void Write(TSlot& slot) {
        for (const auto& [toErr, bytes] : slot.Output) {
            if (toErr) {
                FlushOut();
                WriteErr(bytes);
            } else {
                WriteOut(bytes);
            }
        }
    }

    // The threads' statuses combined as one search's would be.
    int Status() const {
        bool anyFailed = false, anySelected = false;
        for (int status : Statuses) {
            anyFailed = anyFailed || status == 2;
            anySelected = anySelected || status == 0;
        }
        return anyFailed ? 2 : anySelected ? 0 : 1;
    }

    const SjgrepOptions& Options;
    const TGrep& Compiled;
    std::mutex Queue;  // guards the members below but Writer
    std::condition_variable Ready, Room;
    std::vector<std::unique_ptr<TSlot>> Slots;  // written ones are released
    size_t Next = 0;                            // the next slot a worker takes
    size_t Written = 0;                         // the slots whose output has been written
    bool WalkDone = false;
    std::vector<int> Statuses;
    std::mutex Writer;
    std::atomic<bool> Unflushed = false;                // written since the last flush
    std::chrono::steady_clock::time_point LastFlush{};  // with the writer's lock
};

}  // namespace

bool WorkersFit(const SjgrepOptions& options) {
    if (!options.Recursive || options.Quiet || options.Before > 0 || options.After > 0)
        return false;
    return std::find(options.Files.begin(), options.Files.end(), "-") == options.Files.end();
}

int SearchWhileWalking(const SjgrepOptions& options, const TWalk& walk, const TGrep& compiled,
                       unsigned workers) {
    return TWorkers(options, compiled).Run(walk, std::max(1u, workers));
}
