#pragma once

#include <cstddef>

// Memory asked of the system directly, for reading large definitions in
// bounded memory: the pages that hold a definition's text, and the heap's
// freed memory given back. POSIX's calls (SystemMemoryPosix.cpp) or
// Windows' (SystemMemoryWindows.cpp).
namespace kvarnol::maps::system_memory {

std::size_t pageSize();

// `size` bytes, a whole number of pages, resident at once; raises
// std::bad_alloc when the system has none.
char* takePages(std::size_t size);
void giveBackPages(char* pages, std::size_t size);

// Hands the memory of `size` bytes of pages from `pages` on back to the
// system while the pages stay the program's: what they hold if touched
// again is undefined.
void discardPages(char* pages, std::size_t size);

// Gives the memory that the heap keeps of what was freed back to the
// system: the allocator holds on to it otherwise.
void trimHeap();

} // namespace kvarnol::maps::system_memory
