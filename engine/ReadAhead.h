#pragma once

#include "engine/ComparedInput.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>

namespace kvarnol {

// Reads one of the two compared files on a thread of its own, a few blocks
// ahead of the thread that compares, so that the two files are read and
// scanned at the same time. The blocks before `comparedEnd` are handed over
// in file order; those after it are read for the file's scan alone.
//
// A failure of the reading is raised where the comparing thread would have
// met it reading the file itself: at the block it happened in, or by
// finish() when it happened after the last block handed over.
class ReadAhead {
public:
    ReadAhead(ComparedInput& input, std::int64_t comparedEnd);
    // Stops the reading at the next block and waits for the thread.
    ~ReadAhead() = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block before `comparedEnd`, valid until releaseBlock().
    std::span<const std::uint8_t> nextBlock();
    // The block from nextBlock() has been compared; its buffer may take another.
    void releaseBlock();
    // Waits until the reading has ended, and raises its failure if any.
    void finish();

private:
    // Enough to keep reading while the other thread compares a block.
    static constexpr std::size_t buffersInTurn = 4;

    void readAll(const std::stop_token& stop);
    // The next buffer to read into once the comparing thread has released
    // it; an empty one when the reading is to stop.
    std::span<std::uint8_t> freeBuffer(const std::stop_token& stop);
    void handOver(std::span<const std::uint8_t> block);
    void end(std::exception_ptr failure);

    ComparedInput& input_;
    std::int64_t comparedEnd_;
    std::array<BlockBuffer, buffersInTurn> buffers_;
    // The blocks handed over: in buffers_, or parts of a held file.
    std::array<std::span<const std::uint8_t>, buffersInTurn> blocks_{};

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t blocksHandedOver_ = 0;
    std::size_t blocksReleased_ = 0;
    bool ended_ = false;
    std::exception_ptr failure_;

    std::jthread thread_; // last: it starts when everything else is ready
};

} // namespace kvarnol
