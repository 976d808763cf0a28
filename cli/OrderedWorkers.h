#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kvarnol::cli {

// Runs `work` on each item that `next` yields, on `threads` threads at
// once, and hands the results to `deliver` in the order of the items, one
// at a time, until `deliver` returns false. `next` is called by one thread
// at a time, and so is `deliver`: by the thread that finished the result
// next in order, which goes on with those finished meanwhile. No thread
// waits for each result to be woken by another: system calls for that cost
// more than many a small file's work. At most twice as many items as
// threads are taken and not yet delivered, so memory stays the same however
// many items there are. Returns when every item taken is done. With no
// threads, everything runs on the calling thread.
template <typename Item, typename Result, typename Next, typename Work, typename Deliver>
void runInOrder(Next next, Work work, Deliver deliver, unsigned threads) {
    if (threads == 0) {
        while (std::optional<Item> item = next())
            if (!deliver(work(*item)))
                return;
        return;
    }
    const std::size_t window = 2 * static_cast<std::size_t>(threads);
    std::mutex mutex;
    std::condition_variable windowOpened;
    std::size_t taken = 0;     // items taken from `next`
    std::size_t delivered = 0; // results handed to `deliver`
    bool exhausted = false;    // `next` had no more, or `deliver` wants no more
    bool stopped = false;      // `deliver` wants no more
    std::map<std::size_t, Result> done;

    // With the lock held: the results that are next in order. A thread
    // delivers only the result it took out of `done`, and `delivered`
    // counts it only once it is delivered: until then no other thread finds
    // the next result in `done`, so deliveries never overlap.
    const auto deliverWhatIsNext = [&](std::unique_lock<std::mutex>& lock) {
        while (!stopped && done.contains(delivered)) {
            auto result = done.extract(delivered);
            lock.unlock();
            const bool wantsMore = deliver(result.mapped());
            lock.lock();
            ++delivered;
            windowOpened.notify_all();
            if (!wantsMore) {
                // The workers finish the items they have and take no more.
                exhausted = true;
                stopped = true;
            }
        }
    };

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            windowOpened.wait(lock, [&] { return exhausted || taken - delivered < window; });
            if (exhausted)
                return;
            std::optional<Item> item = next();
            if (!item) {
                exhausted = true;
                windowOpened.notify_all();
                return;
            }
            const std::size_t index = taken++;
            lock.unlock();
            Result result = work(*item);
            lock.lock();
            done.emplace(index, std::move(result));
            deliverWhatIsNext(lock);
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back(worker);
}

} // namespace kvarnol::cli
