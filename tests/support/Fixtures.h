#pragma once

#include "TempFolder.h"

#include <cstddef>
#include <string>

// `count` filler bytes that are no marker byte and no identification character.
inline std::string filler(std::size_t count) {
    return std::string(count, '\x01');
}
