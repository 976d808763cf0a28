#include "TextBuffer.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvarnol::maps {

namespace {

// Pages are given back once this much of the text lies behind the reader.
constexpr std::size_t releaseBatch = 256 * 1024;

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

[[noreturn]] void throwSystemError(int error) {
    throw std::runtime_error(std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(descriptor_); }
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Reads into `buffer` from `from` on until it is full or the file ends;
// returns where the bytes read end.
std::size_t readUpTo(int descriptor, char* buffer, std::size_t from, std::size_t size) {
    while (from < size) {
        const ssize_t count = ::read(descriptor, buffer + from, size - from);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throwSystemError(errno);
        }
        from += static_cast<std::size_t>(count);
    }
    return from;
}

} // namespace

TextBuffer::TextBuffer(std::size_t size) : size_(size) {
    // A mapping of no length is refused; an empty text still has a page.
    mapped_ = (size + pageSize()) / pageSize() * pageSize();
    void* pages = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<char*>(pages);
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)), released_(std::exchange(other.released_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
    std::swap(released_, other.released_);
    return *this;
}

TextBuffer::~TextBuffer() {
    if (data_ != nullptr)
        ::munmap(data_, mapped_);
}

TextBuffer TextBuffer::copyOf(std::string_view text) {
    TextBuffer buffer(text.size());
    std::memcpy(buffer.data_, text.data(), text.size());
    return buffer;
}

// The size the system gives sizes the buffer; a file that has no size
// there (a pipe, a file of /proc) or that grew meanwhile is read on into
// a buffer twice as large, to its end.
TextBuffer TextBuffer::ofFile(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        throwSystemError(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throwSystemError(errno);
    if (S_ISDIR(status.st_mode))
        throwSystemError(EISDIR);
    TextBuffer buffer(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0);
    std::size_t filled = readUpTo(file.get(), buffer.data_, 0, buffer.size_);
    while (filled == buffer.size_) {
        const std::size_t before = filled;
        // The mapping's last page has room past the size: a read there
        // tells whether the file goes on.
        filled = readUpTo(file.get(), buffer.data_, filled, buffer.mapped_);
        if (filled == before)
            break;
        TextBuffer larger(buffer.mapped_ * 2);
        std::memcpy(larger.data_, buffer.data_, filled);
        buffer = std::move(larger);
        filled = readUpTo(file.get(), buffer.data_, filled, buffer.size_);
    }
    buffer.size_ = filled;
    return buffer;
}

void TextBuffer::releaseBefore(const char* at) {
    if (at < data_ || at > data_ + size_)
        return;
    const std::size_t end = static_cast<std::size_t>(at - data_) / pageSize() * pageSize();
    if (end < released_ + releaseBatch)
        return;
    // The pages read as zeros if touched again; nothing is meant to.
    ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

} // namespace kvarnol::maps
