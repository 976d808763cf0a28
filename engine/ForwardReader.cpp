#include "engine/ForwardReader.h"
#include "engine/AlignedBuffer.h"

#include <algorithm>
#include <stdexcept>

namespace kvarnol {

namespace {

// Every page of a new buffer costs the system a fault when it is first
// written, which adds up over a folder of files: each thread keeps its
// buffer for the next file.
thread_local AlignedBuffer bufferOfThisThread;
thread_local bool bufferInUse = false;

} // namespace

ForwardReader::ForwardReader(InputFile& file, std::int64_t size) : file_(file), size_(size) {
    if (bufferInUse)
        throw std::logic_error("a second reader on one thread");
    if (!bufferOfThisThread)
        bufferOfThisThread = newAlignedBuffer(forwardBlockSize);
    buffer_ = bufferOfThisThread.get();
    bufferInUse = true;
}

ForwardReader::~ForwardReader() {
    bufferInUse = false;
}

std::span<const std::uint8_t> ForwardReader::buffered() {
    if (begin_ == end_)
        fill();
    return {buffer_ + begin_, end_ - begin_};
}

void ForwardReader::consume(std::size_t count) {
    begin_ += count;
    position_ += static_cast<std::int64_t>(count);
}

void ForwardReader::fill() {
    const auto wanted = static_cast<std::size_t>(std::min(forwardBlockSize, size_ - position_));
    begin_ = 0;
    end_ = wanted == 0 ? 0 : file_.readAt(position_, {buffer_, wanted});
}

} // namespace kvarnol
