// Parallel search of a file list with output in list order (see SearchWorkers.h).
#include "cli/SearchWorkers.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "cli/SjgrepSearch.h"
#include "cli/ToolSupport.h"
#include "grep/Grep.h"

namespace {

constexpr size_t Window = 64;  // files a worker may run ahead of the output

struct TSlot {
    TCapturedOutput Output;
    std::atomic<bool> Done = false;
};

// Every thread, the calling one too, takes the next file, searches it into its slot and then
// writes out what is ready: the slots done from the first unwritten one on, by whichever thread
// holds the writer's lock (the others go on searching, so no thread waits for another).
class TWorkers {
  public:
    TWorkers(const SjgrepOptions& options, const std::vector<TWalkItem>& items,
             const std::function<void(TGrep&)>& setPattern)
        : Options(options), Items(items), SetPattern(setPattern), Slots(items.size()) {}

    int Run(unsigned count) {
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < count; ++i) threads.emplace_back([this] { Work(); });
        Work();
        for (std::thread& thread : threads) thread.join();
        WriteReady();
        FlushOut();
        return Status();
    }

  private:
    void Work() {
        TGrep grep(nullptr);
        SetPattern(grep);
        TSjgrepSearch search(grep, Options);
        for (size_t index = Next++; index < Items.size(); index = Next++) {
            // Far ahead of the output (a big file holds it up): let it catch up first.
            while (index >= Written + Window) {
                WriteReady();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            TSlot& slot = Slots[index];
            const TWalkItem& item = Items[index];
            if (item.IsMessage) {
                if (!Options.NoMessages)
                    slot.Output.emplace_back(true, "sjgrep: " + item.Name + "\n");
            } else {
                search.CaptureTo(&slot.Output);
                search.SearchFile(item.Name);
                search.Flush();
                search.CaptureTo(nullptr);
            }
            slot.Done = true;
            WriteReady();
        }
        std::lock_guard lock(StatusMutex);
        Statuses.push_back(search.ExitStatus());
    }

    // Writes the done slots from the first unwritten one on, unless another thread is at it. A
    // slot that becomes done while the writer holds the lock is seen by its check after
    // unlocking, so none is left behind.
    void WriteReady() {
        while (Written < Slots.size() && Slots[Written].Done) {
            if (!Writer.try_lock()) return;
            while (Written < Slots.size() && Slots[Written].Done) {
                Write(Slots[Written]);
                ++Written;
            }
            Writer.unlock();
        }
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
        TCapturedOutput().swap(slot.Output);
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
    const std::vector<TWalkItem>& Items;
    const std::function<void(TGrep&)>& SetPattern;
    std::vector<TSlot> Slots;
    std::atomic<size_t> Next = 0;     // the next item a thread takes
    std::atomic<size_t> Written = 0;  // the items whose output has been written
    std::mutex Writer;
    std::mutex StatusMutex;
    std::vector<int> Statuses;
};

}  // namespace

bool WorkersFit(const SjgrepOptions& options, const std::vector<TWalkItem>& items) {
    if (!options.Recursive || options.Quiet || options.Before > 0 || options.After > 0)
        return false;
    size_t files = 0;
    for (const TWalkItem& item : items) {
        if (item.IsMessage) continue;
        if (item.Name == "-") return false;
        ++files;
    }
    return files >= 2;
}

int SearchWithWorkers(const SjgrepOptions& options, const std::vector<TWalkItem>& items,
                      const std::function<void(TGrep&)>& setPattern, unsigned workers) {
    return TWorkers(options, items, setPattern).Run(std::max(1u, workers));
}
