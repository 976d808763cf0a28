#include "engine/RegionLayout.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace kvarnol {

namespace {

constexpr std::size_t fewestColumns = 2;
constexpr std::size_t mostColumns = 32;
constexpr std::size_t usualColumns = 16;

// How much the bytes at `phase` of each pair change from one pair to the
// next, on average.
double changeOfPairBytes(std::span<const std::uint8_t> bytes, std::size_t phase) {
    double total = 0;
    std::size_t steps = 0;
    for (std::size_t at = phase; at + 2 < bytes.size(); at += 2, ++steps)
        total += std::abs(int{bytes[at + 2]} - int{bytes[at]});
    return steps == 0 ? 0 : total / static_cast<double>(steps);
}

std::vector<std::int64_t> cellsOf(std::span<const std::uint8_t> bytes, const RegionLayout& layout) {
    std::vector<std::int64_t> cells;
    const auto size = static_cast<std::size_t>(layout.cellBytes);
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        cells.push_back(storedNumber(&bytes[at], layout.cellBytes, layout.order));
    return cells;
}

// The mean difference between each cell and the one `period` cells on.
double differenceAtPeriod(const std::vector<std::int64_t>& cells, std::size_t period) {
    double total = 0;
    for (std::size_t at = 0; at + period < cells.size(); ++at)
        total += static_cast<double>(std::llabs(cells[at + period] - cells[at]));
    return total / static_cast<double>(cells.size() - period);
}

// The period after which the cells repeat most nearly, of those seen at
// least three times over; the usual width where none stands out from
// the neighbouring cell's difference.
std::size_t columnsOf(const std::vector<std::int64_t>& cells) {
    std::size_t best = 0;
    double bestDifference = std::numeric_limits<double>::max();
    for (std::size_t period = fewestColumns; period <= mostColumns && period * 3 <= cells.size();
         ++period) {
        const double difference = differenceAtPeriod(cells, period);
        if (difference < bestDifference) {
            best = period;
            bestDifference = difference;
        }
    }
    if (best == 0 || bestDifference >= 0.5 * differenceAtPeriod(cells, 1))
        return usualColumns;
    return best;
}

} // namespace

RegionLayout proposeLayout(std::span<const std::uint8_t> bytes) {
    RegionLayout layout;
    if (bytes.size() >= 8) {
        const double even = changeOfPairBytes(bytes, 0);
        const double odd = changeOfPairBytes(bytes, 1);
        // One byte of each pair barely moves while the other does: words.
        if (odd * 4 < even) {
            layout = {2, ByteOrder::littleEndian, usualColumns};
        } else if (even * 4 < odd) {
            layout = {2, ByteOrder::bigEndian, usualColumns};
        }
    }
    const std::vector<std::int64_t> cells = cellsOf(bytes, layout);
    if (cells.size() >= 2)
        layout.columns = columnsOf(cells);
    return layout;
}

} // namespace kvarnol
