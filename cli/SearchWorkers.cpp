// Parallel search of a file list with output in list order (see SearchWorkers.h).
#include "cli/SearchWorkers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "cli/SjgrepSearch.h"
#include "cli/ToolSupport.h"
#include "grep/Grep.h"

namespace {

constexpr size_t Window = 64;  // files a worker may run ahead of the output

struct TSlot {
    TCapturedOutput Output;
    bool Done = false;
};

class TWorkers {
  public:
    TWorkers(const SjgrepOptions& options, const std::vector<TWalkItem>& items,
             const std::function<void(TGrep&)>& setPattern)
        : Options(options), Items(items), SetPattern(setPattern), Slots(items.size()) {}

    int Run(unsigned count) {
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { Work(); });
        WriteInOrder();
        for (std::thread& thread : threads) thread.join();
        return Status();
    }

  private:
    void Work() {
        TGrep grep(nullptr);
        SetPattern(grep);
        TSjgrepSearch search(grep, Options);
        while (true) {
            size_t index;
            {
                std::unique_lock lock(Mutex);
                Changed.wait(lock, [&] { return Next >= Items.size() || Next < Written + Window; });
                if (Next >= Items.size()) break;
                index = Next++;
            }
            TSlot& slot = Slots[index];
            const TWalkItem& item = Items[index];
            if (item.IsMessage) {
                if (!Options.NoMessages) slot.Output.emplace_back(true, "sjgrep: " + item.Name + "\n");
            } else {
                search.CaptureTo(&slot.Output);
                search.SearchFile(item.Name);
                search.Flush();
                search.CaptureTo(nullptr);
            }
            std::lock_guard lock(Mutex);
            slot.Done = true;
            Changed.notify_all();
        }
        std::lock_guard lock(Mutex);
        Statuses.push_back(search.ExitStatus());
    }

    void WriteInOrder() {
        for (size_t index = 0; index < Slots.size(); ++index) {
            TSlot& slot = Slots[index];
            {
                std::unique_lock lock(Mutex);
                Changed.wait(lock, [&] { return slot.Done; });
            }
            for (const auto& [toErr, bytes] : slot.Output) {
                if (toErr) {
                    FlushOut();
                    WriteErr(bytes);
                } else {
                    WriteOut(bytes);
                }
            }
            TCapturedOutput().swap(slot.Output);
            std::lock_guard lock(Mutex);
            Written = index + 1;
            Changed.notify_all();
        }
        FlushOut();
    }

    // The workers' statuses combined as one search's would be.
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
    std::mutex Mutex;
    std::condition_variable Changed;
    size_t Next = 0;     // the next item a worker takes
    size_t Written = 0;  // the items whose output has been written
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
