#include "maps/CellPlacement.h"

#include <cstdio>

namespace kvarnol::maps {

namespace {

std::string hex(std::int64_t value) {
    char text[24];
    const auto magnitude = static_cast<unsigned long long>(value < 0 ? -value : value);
    std::snprintf(text, sizeof text, "%s0x%llX", value < 0 ? "-" : "", magnitude);
    return text;
}

// The distances between two cells along the minor direction (within a row,
// or within a column when column-major) and along the major one, in bytes.
std::int64_t minorStride(const CellStorage& cells) {
    return cells.minorStrideBits > 0 ? cells.minorStrideBits / 8 : cellBytes(cells);
}

std::int64_t majorStride(const CellStorage& cells) {
    const int minorCount = cells.columnMajor ? cells.rows : cells.columns;
    return cells.majorStrideBits > 0 ? cells.majorStrideBits / 8 : minorStride(cells) * minorCount;
}

// Cells whose strides put two of them on the same bytes: no table is
// stored so, and such counts would make millions of cells of a few bytes.
bool cellsOverlap(const CellStorage& cells) {
    const int minorCount = cells.columnMajor ? cells.rows : cells.columns;
    const int majorCount = cells.columnMajor ? cells.columns : cells.rows;
    const std::int64_t lineBytes = minorStride(cells) * (minorCount - 1) + cellBytes(cells);
    return (minorCount > 1 && minorStride(cells) < cellBytes(cells)) ||
           (majorCount > 1 && majorStride(cells) < lineBytes);
}

} // namespace

std::int64_t cellDistance(const CellStorage& cells, int row, int column) {
    const int major = cells.columnMajor ? column : row;
    const int minor = cells.columnMajor ? row : column;
    return major * majorStride(cells) + minor * minorStride(cells);
}

Placement placeCells(const CellStorage& cells, std::int64_t fileSize) {
    if (!cells.problem.empty())
        return {std::nullopt, cells.problem};
    if (cellsOverlap(cells))
        return {std::nullopt, "strides of " + std::to_string(cells.majorStrideBits) + " and " +
                                  std::to_string(cells.minorStrideBits) +
                                  " bits put cells on each other"};
    const std::int64_t first = *cells.offset;
    const std::int64_t last =
        first + cellDistance(cells, cells.rows - 1, cells.columns - 1) + cellBytes(cells) - 1;
    if (first < 0)
        return {std::nullopt, "address " + hex(first) + " lies before the file's start"};
    if (last >= fileSize)
        return {std::nullopt, "bytes " + hex(first) + " to " + hex(last) +
                                  " lie past the file's end (" + std::to_string(fileSize) +
                                  " bytes)"};
    return {ByteRange::fromOffsets(first, last), {}};
}

} // namespace kvarnol::maps
