/*
 * Takes whole pages from Windows itself, past the heap, and gives them back.
 */
#include "maps/SystemMemory.h"

#include <malloc.h>
#include <new>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kvarnol::maps::system_memory {

std::size_t pageSize() {
    static const std::size_t size = [] {
        SYSTEM_INFO system{};
        ::GetSystemInfo(&system);
        return static_cast<std::size_t>(system.dwPageSize);
    }();
    return size;
}

char* takePages(std::size_t size) {
    void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr)
        throw std::bad_alloc();
    return static_cast<char*>(pages);
}

// MEM_RELEASE requires a size of zero and the exact address takePages returned.
void giveBackPages(char* pages, std::size_t) {
    ::VirtualFree(pages, 0, MEM_RELEASE);
}

// The range stays committed though its contents may be lost; giveBackPages must still follow.
void discardPages(char* pages, std::size_t size) {
    ::VirtualAlloc(pages, size, MEM_RESET, PAGE_READWRITE);
}

// Shrinks only the C runtime's heap, not pages from takePages.
void trimHeap() {
    _heapmin();
}

} // namespace kvarnol::maps::system_memory
