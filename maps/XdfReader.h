#pragma once

#include "MapDefinition.h"

#include <filesystem>
#include <stdexcept>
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

// The same for the file at `path`; a file that cannot be read raises
// std::runtime_error with the system's reason.
MapDefinition readXdfFile(const std::filesystem::path& path);

} // namespace kvarnol::maps
