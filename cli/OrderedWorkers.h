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
// once, and hands the results to `deliver` on the calling thread, in the
// order of the items, until `deliver` returns false. `next` is called by one thread at a time. At
// most twice as many items as threads are taken and not yet delivered, so memory stays the same
// however many items there are. With no threads, everything runs on the calling thread.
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
    std::condition_variable changed;
    std::size_t taken = 0;     // items taken from `next`
    std::size_t delivered = 0; // results handed to `deliver`
    bool exhausted = false;    // `next` had no more
    std::map<std::size_t, Result> done;

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return exhausted || taken - delivered < window; });
            if (exhausted)
                return;
            std::optional<Item> item = next();
            if (!item) {
                exhausted = true;
                changed.notify_all();
                return;
            }
            const std::size_t index = taken++;
            lock.unlock();
            Result result = work(*item);
            lock.lock();
            done.emplace(index, std::move(result));
            changed.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back(worker);

    for (;;) {
        std::unique_lock lock(mutex);
        changed.wait(lock,
                     [&] { return done.contains(delivered) || (exhausted && delivered == taken); });
        if (!done.contains(delivered))
            return;
        auto result = done.extract(delivered);
        ++delivered;
        changed.notify_all();
        lock.unlock();
        if (!deliver(result.mapped())) {
            // The workers finish the items they have and take no more.
            lock.lock();
            exhausted = true;
            changed.notify_all();
            return;
        }
    }
}

} // namespace kvarnol::cli
