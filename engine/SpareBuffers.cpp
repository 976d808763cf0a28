/*
 * Hands out the spare given back last; the lock is released before a new buffer is allocated, so
 * allocating holds up no other thread.
 */
#include "engine/SpareBuffers.h"

namespace kvarnol {

AlignedBuffer SpareBuffers::take() {
    {
        const std::lock_guard lock(mutex_);
        if (!spares_.empty()) {
            AlignedBuffer buffer = std::move(spares_.back());
            spares_.pop_back();
            return buffer;
        }
    }
    return newAlignedBuffer(size_);
}

void SpareBuffers::giveBack(AlignedBuffer buffer) {
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(buffer));
}

} // namespace kvarnol
