#pragma once

#include "engine/FileLayer.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Reads a map definition in XDF, the XML of the free tuning editors, as
// definitions in the wild are written: Windows-1252 text without a
// declaration as well as UTF-8, items whose address is no number or lies
// outside the file, axes that several tables share. An item that cannot be
// placed is kept with its reason (CellStorage::problem, placeCells); only
// XML that cannot be parsed at all fails the whole definition.
namespace kvarnol::maps {

// XML that cannot be parsed: "line L, column C: MESSAGE", the place
// counted from 1 in characters.
class XdfError : public std::runtime_error {
public:
    XdfError(int line, int column, const std::string& message);
    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

// The definition that `bytes`, the whole XDF file, gives. Raises XdfError
// when it is no XML.
MapDefinition readXdf(std::string_view bytes);

// The largest definition read; the largest real ones are about 4 MB.
constexpr std::int64_t largestDefinitionSize = 64 * 1024 * 1024;

// The same for the file at `path`, opened through `files` (which refuses
// folders, devices and pipes) and read once. A file that cannot be read
// raises IoError, one larger than largestDefinitionSize
// DefinitionTooLarge.
MapDefinition readXdfFile(FileSystem& files, const std::string& path);
// The same through the system's files.
MapDefinition readXdfFile(const std::string& path);

class DefinitionTooLarge : public std::runtime_error {
public:
    DefinitionTooLarge();
};

} // namespace kvarnol::maps
