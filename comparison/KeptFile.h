#pragma once

#include "engine/FileLayer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kvarnol {

// A file as its one reading left it, for a comparison that comes later: a
// file of at most 1 MiB as its bytes, a larger one still open. Nothing
// opens it again.
struct KeptFile {
    std::int64_t size = 0;
    std::vector<std::uint8_t> bytes; // the whole file, when it was held
    std::unique_ptr<InputFile> open; // otherwise
};

} // namespace kvarnol
