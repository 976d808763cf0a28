#pragma once

#include "engine/FileLayer.h"
#include "engine/FoundMap.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kvarnol {

// The calibration tables of an image found without a map definition: those
// the program's code names together with axes that stand apart (in an ME7
// image), and those that carry their axes inline. Where the two overlap,
// the table the code names is kept. Sorted by first cell, none overlapping.
// In a large image the code's tables are looked for on a second thread
// while the inline ones are on the calling one, where the processor has
// more than one.
std::vector<FoundMap> findMaps(std::span<const std::uint8_t> image);

// The same found on the calling thread alone, as findMaps does in a small
// image; the same maps.
std::vector<FoundMap> findMapsOnOneThread(std::span<const std::uint8_t> image);

// The same for a file of any size, read in windows: a file no larger than
// a control unit's flash is read whole; a larger one window by window,
// each window overlapping the next by more than a table can span, and only
// tables that carry their axes inline are looked for in it.
std::vector<FoundMap> findMapsInFile(InputFile& file);

} // namespace kvarnol
