#include "maps/SystemMemory.h"

#include <malloc.h>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace kvarnol::maps::system_memory {

std::size_t pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// Mapped and made resident in one call instead of a fault for each page as
// it is first written.
char* takePages(std::size_t size) {
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char*>(pages);
}

void giveBackPages(char* pages, std::size_t size) {
    ::munmap(pages, size);
}

void discardPages(char* pages, std::size_t size) {
    ::madvise(pages, size, MADV_DONTNEED);
}

void trimHeap() {
    ::malloc_trim(0);
}

} // namespace kvarnol::maps::system_memory
