#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace kvarnol {

// The system copies a file's bytes fastest into a buffer that starts on a
// page of memory.
inline constexpr std::align_val_t pageAlignment{4096};

struct FreeAligned {
    void operator()(std::uint8_t* buffer) const { ::operator delete[](buffer, pageAlignment); }
};

using AlignedBuffer = std::unique_ptr<std::uint8_t[], FreeAligned>;

// `size` bytes on a page of their own, not filled: the system fills them
// with the file's bytes, and filling them first would cost a fault per page.
inline AlignedBuffer newAlignedBuffer(std::size_t size) {
    return AlignedBuffer(static_cast<std::uint8_t*>(::operator new[](size, pageAlignment)));
}

} // namespace kvarnol
