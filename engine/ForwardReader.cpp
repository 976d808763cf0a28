#include "ForwardReader.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace kvarnol {

namespace {

// Large enough to keep system calls rare, small enough to stay in cache.
constexpr std::size_t blockSize = 256 * 1024;

std::unique_ptr<std::uint8_t[]> newBlock() {
    return std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
}

} // namespace

// Reads one block at a time on a thread of its own, into a buffer of its
// own, which it trades for the reader's buffer when the reader takes it.
class BlockPrefetch {
public:
    explicit BlockPrefetch(InputFile& file)
        : file_(file), spare_(newBlock()),
          thread_([this](std::stop_token stop) { readWhenAsked(stop); }) {}

    bool startedAt(std::int64_t offset) const { return started_ && offset_ == offset; }

    // Starts reading `length` bytes at `offset`.
    void start(std::int64_t offset, std::size_t length) {
        const std::scoped_lock lock(mutex_);
        offset_ = offset;
        length_ = length;
        started_ = true;
        done_ = false;
        changed_.notify_all();
    }

    // Waits for the block started last and trades `buffer` for it. Returns
    // the number of bytes read, or raises the read's failure.
    std::size_t takeInto(std::unique_ptr<std::uint8_t[]>& buffer) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        started_ = false;
        std::swap(buffer, spare_);
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
        return got_;
    }

private:
    void readWhenAsked(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        while (changed_.wait(lock, stop, [this] { return started_ && !done_; })) {
            const std::int64_t offset = offset_;
            const std::size_t length = length_;
            lock.unlock();
            std::size_t got = 0;
            std::exception_ptr failure;
            try {
                got = file_.readAt(offset, {spare_.get(), length});
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            got_ = got;
            failure_ = failure;
            done_ = true;
            changed_.notify_all();
        }
    }

    InputFile& file_;
    std::unique_ptr<std::uint8_t[]> spare_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool started_ = false; // a block was asked for and not yet taken
    bool done_ = false;    // and it has been read
    std::int64_t offset_ = 0;
    std::size_t length_ = 0;
    std::size_t got_ = 0;
    std::exception_ptr failure_;
    std::jthread thread_; // last: it starts when the rest is ready, and stops first
};

ForwardReader::ForwardReader(InputFile& file, std::int64_t size, ReadAhead readAhead)
    : file_(file), size_(size), buffer_(newBlock()) {
    // A file of one block has nothing to read ahead.
    if (readAhead == ReadAhead::OnASecondThread && size > static_cast<std::int64_t>(blockSize))
        prefetch_ = std::make_unique<BlockPrefetch>(file);
}

ForwardReader::~ForwardReader() = default;

std::span<const std::uint8_t> ForwardReader::buffered() {
    if (begin_ == end_)
        fill();
    return {buffer_.get() + begin_, end_ - begin_};
}

void ForwardReader::consume(std::size_t count) {
    begin_ += count;
    position_ += static_cast<std::int64_t>(count);
}

std::optional<std::span<const std::uint8_t>> ForwardReader::bufferedRange(std::int64_t begin,
                                                                          std::int64_t end) const {
    const std::int64_t bufferStart = position_ - static_cast<std::int64_t>(begin_);
    const std::int64_t bufferEnd = bufferStart + static_cast<std::int64_t>(end_);
    if (begin < bufferStart || end > bufferEnd)
        return std::nullopt;
    return std::span<const std::uint8_t>(buffer_.get() + (begin - bufferStart),
                                         static_cast<std::size_t>(end - begin));
}

std::size_t ForwardReader::blockLengthAt(std::int64_t offset) const {
    return static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(blockSize), size_ - offset));
}

void ForwardReader::fill() {
    const std::size_t wanted = blockLengthAt(position_);
    begin_ = end_ = 0;
    if (wanted == 0)
        return;
    if (!prefetch_) {
        end_ = file_.readAt(position_, {buffer_.get(), wanted});
        return;
    }
    if (!prefetch_->startedAt(position_))
        prefetch_->start(position_, wanted);
    end_ = prefetch_->takeInto(buffer_);
    // A short block means the file has become shorter: nothing to read ahead.
    const std::int64_t next = position_ + static_cast<std::int64_t>(end_);
    if (end_ == wanted && next < size_)
        prefetch_->start(next, blockLengthAt(next));
}

} // namespace kvarnol
