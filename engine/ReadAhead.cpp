/*
 * A reader thread fills a ring of buffers and the comparing thread empties it, one nextBlock() and
 * one releaseBlock() per block. Two running counts, guarded by one mutex, say which slots are
 * taken. A failure on the reader thread is stored and rethrown on the comparing thread.
 */
#include "engine/ReadAhead.h"

namespace kvarnol {

ReadAhead::ReadAhead(ComparedInput& input, std::int64_t comparedEnd)
    : input_(input), comparedEnd_(comparedEnd) {
    for (BlockBuffer& buffer : buffers_)
        buffer = newBlockBuffer();
    thread_ = std::jthread([this](std::stop_token stop) { readAll(stop); });
}

void ReadAhead::readAll(const std::stop_token& stop) {
    try {
        for (std::int64_t offset = 0; input_.wantsBlockAt(offset, comparedEnd_);
             offset += static_cast<std::int64_t>(comparisonBlockSize)) {
            const std::span<std::uint8_t> buffer = freeBuffer(stop);
            if (buffer.empty()) // the comparison has ended without this file's bytes
                return end(nullptr);
            const auto block = input_.readBlock(offset, buffer);
            // A block past the compared part is not counted, so the next round reads over the same
            // buffer.
            if (offset < comparedEnd_)
                handOver(block);
        }
        input_.requireSizeUnchanged();
        end(nullptr);
    } catch (...) {
        end(std::current_exception());
    }
}

std::span<std::uint8_t> ReadAhead::freeBuffer(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait(lock, stop,
                       [&] { return blocksHandedOver_ - blocksReleased_ < buffersInTurn; }))
        return {};
    // With 5 blocks handed over and 3 released, two slots are taken and the next block goes into
    // slot 5 % 4 = 1.
    return {buffers_[blocksHandedOver_ % buffersInTurn].get(), comparisonBlockSize};
}

void ReadAhead::handOver(std::span<const std::uint8_t> block) {
    const std::scoped_lock lock(mutex_);
    blocks_[blocksHandedOver_ % buffersInTurn] = block;
    ++blocksHandedOver_;
    changed_.notify_all();
}

void ReadAhead::end(std::exception_ptr failure) {
    const std::scoped_lock lock(mutex_);
    failure_ = std::move(failure);
    ended_ = true;
    changed_.notify_all();
}

std::span<const std::uint8_t> ReadAhead::nextBlock() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return blocksHandedOver_ > blocksReleased_ || ended_; });
    // Blocks handed over before a failure are still delivered first.
    if (blocksHandedOver_ == blocksReleased_) // the reading failed before this block
        std::rethrow_exception(failure_);
    return blocks_[blocksReleased_ % buffersInTurn];
}

void ReadAhead::releaseBlock() {
    const std::scoped_lock lock(mutex_);
    ++blocksReleased_;
    changed_.notify_all();
}

void ReadAhead::finish() {
    // Unreleased blocks can leave the reader waiting for a buffer, so release them before this
    // join. After it, failure_ needs no lock.
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace kvarnol
