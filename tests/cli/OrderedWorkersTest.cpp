// The workers of a batch: every result handed over once, in the order of
// the items, never two at once, whichever thread finished it; and nothing
// more once the receiver wants no more.

#include "cli/OrderedWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using kvarnol::cli::runInOrder;

// Items 0 to count - 1, each taking a while of its own, so that the
// threads finish them out of order.
struct UnevenWork {
    explicit UnevenWork(int count) : count(count) {
        std::mt19937 random(20261218);
        for (int i = 0; i < count; ++i)
            pauses.push_back(std::chrono::microseconds(random() % 300));
    }
    std::optional<int> next() { return taken < count ? std::optional<int>(taken++) : std::nullopt; }
    int work(int item) const {
        std::this_thread::sleep_for(pauses[static_cast<std::size_t>(item)]);
        return item;
    }

    int count;
    int taken = 0;
    std::vector<std::chrono::microseconds> pauses;
};

TEST(OrderedWorkers, EveryResultComesOnceInOrderAndNeverTwoAtOnce) {
    for (const unsigned threads : {0u, 1u, 2u, 5u}) {
        SCOPED_TRACE(threads);
        UnevenWork items(200);
        std::vector<int> delivered;
        std::atomic<int> delivering{0};
        bool overlapped = false;
        runInOrder<int, int>(
            [&] { return items.next(); }, [&](int item) { return items.work(item); },
            [&](int result) {
                overlapped |= delivering.fetch_add(1) != 0;
                delivered.push_back(result);
                std::this_thread::sleep_for(std::chrono::microseconds(result % 7 == 0 ? 200 : 0));
                delivering.fetch_sub(1);
                return true;
            },
            threads);
        EXPECT_FALSE(overlapped);
        ASSERT_EQ(delivered.size(), 200u);
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(delivered[static_cast<std::size_t>(i)], i);
    }
}

TEST(OrderedWorkers, NothingMoreIsDeliveredOrTakenOnceTheReceiverWantsNoMore) {
    for (const unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        UnevenWork items(1000);
        std::vector<int> delivered;
        runInOrder<int, int>([&] { return items.next(); },
                             [&](int item) { return items.work(item); },
                             [&](int result) {
                                 delivered.push_back(result);
                                 return result < 9;
                             },
                             threads);
        EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // Taken and not delivered: at most twice as many as threads.
        EXPECT_LE(items.taken, 10 + 2 * static_cast<int>(threads));
    }
}

} // namespace
