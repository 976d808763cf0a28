#pragma once

#include "engine/AlignedBuffer.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace kvarnol {

// Buffers of one size, kept for the next reading when one is done with.
// Every page of a new buffer costs the system a fault when it is first
// written, which adds up over a folder of files. The buffers are the
// program's, not a thread's: a thread that ends leaves nothing to free.
class SpareBuffers {
public:
    explicit SpareBuffers(std::size_t size) : size_(size) {}

    // A spare buffer, or a new one when every buffer is in use.
    AlignedBuffer take();
    void giveBack(AlignedBuffer buffer);

private:
    std::size_t size_;
    std::mutex mutex_;
    std::vector<AlignedBuffer> spares_;
};

} // namespace kvarnol
