#include "engine/InlineEvidence.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace kvarnol {

namespace {

// What each piece of evidence is worth, in bits. A count is a byte of 2 to
// 32, one byte in eight by chance; a count of two bytes has a zero byte
// besides. An axis of n rising values is one order of n! by chance.
constexpr double byteCountBits = 3.0;
constexpr double wordCountBits = 11.0;
constexpr double secondCountBits = 3.0;
// What claiming a table or a bare axis costs: about how rare one is among
// the offsets of an image.
constexpr double tableCost = 12.0;
constexpr double bareAxisCost = 14.0;
// Smooth cells are worth up to this, a quarter bit a cell.
constexpr double mostSmoothnessBits = 12.0;
constexpr double smoothnessBitsPerCell = 0.25;
// How the values after a table of one dimension differ from its cells, as
// the binary logarithm of their distance against the cells' own steps,
// weighed, and what such a distance says nothing at.
constexpr double followingWeight = 3.0;
constexpr double followingIndifferent = 1.0;
constexpr double mostFollowingLog = 3.0;
// Layouts rarer than the rest: counts of two bytes with cells of one,
// cells wider than the counts (one dimension) or the axes (two), an axis
// rising as two's complement, counts of one byte standing below the first
// value of a two-byte axis they would begin.
constexpr double narrowCellsCost = 9.0;
constexpr double widerCellsCost = 4.0;
constexpr double signedAxisCost = 4.0;
constexpr double countsBelowAxisCost = 6.0;
// Cells all of one value tell nothing of their width: the narrower claim
// is the likelier, by this much a byte.
constexpr double flatCellByteCost = 0.05;
// A value carries an axis' run on when it exceeds the last by no more than
// this many of the axis' largest steps.
constexpr int carryingSteps = 3;

double log2Factorial(std::size_t n) {
    static const auto table = [] {
        std::array<double, 64> values{};
        for (std::size_t i = 2; i < values.size(); ++i)
            values[i] = values[i - 1] + std::log2(static_cast<double>(i));
        return values;
    }();
    return table[std::min(n, table.size() - 1)];
}

int axisValue(const ImageValues& values, const InlineAxis& axis, std::size_t i) {
    return values.value(axis.firstValue + i * axis.valueBytes, axis.valueBytes, axis.isSigned);
}

// A table's cells as unsigned values, read once.
class Cells {
public:
    static constexpr std::size_t most = 32 * 32;

    Cells(const ImageValues& values, const InlineStructure& structure)
        : count_(structure.cellCount()), columns_(structure.columns) {
        const std::size_t at = structure.firstCell;
        if (structure.cellBytes == 1)
            for (std::size_t i = 0; i < count_; ++i)
                cells_[i] = values.byte(at + i);
        else
            for (std::size_t i = 0; i < count_; ++i)
                cells_[i] = static_cast<int>(values.word(at + 2 * i));
    }

    std::size_t count() const { return count_; }
    std::size_t columns() const { return columns_; }
    int operator[](std::size_t i) const { return cells_[i]; }

private:
    std::size_t count_;
    std::size_t columns_;
    std::array<int, most> cells_;
};

// Whether the value after an axis, read as its values are, carries its run
// on; a value past the image's end carries nothing on.
bool runGoesOn(const ImageValues& values, const InlineAxis& axis) {
    std::size_t next = axis.end();
    if (axis.valueBytes == 2 && next % 2 != 0)
        ++next;
    if (next + axis.valueBytes > values.size())
        return false;
    const int following = values.value(next, axis.valueBytes, axis.isSigned);
    const int last = axisValue(values, axis, axis.count - 1);
    if (following <= last)
        return false;
    int largestStep = 0;
    for (std::size_t i = 1; i < axis.count; ++i)
        largestStep =
            std::max(largestStep, axisValue(values, axis, i) - axisValue(values, axis, i - 1));
    return following - last <= carryingSteps * largestStep;
}

bool risesByteByByte(const ImageValues& values, const InlineAxis& axis) {
    if (axis.valueBytes != 2)
        return false;
    for (std::size_t at = axis.firstValue + 1; at < axis.end(); ++at)
        if (values.byte(at - 1) > values.byte(at))
            return false;
    return true;
}

// Erased flash reads FFFF: an unsigned axis whose last two values are FF00
// or above has run into it.
bool runsIntoErasedFlash(const ImageValues& values, const InlineAxis& axis) {
    return axis.valueBytes == 2 && !axis.isSigned && axis.count >= 2 &&
           axisValue(values, axis, axis.count - 2) >= 0xFF00;
}

// The counts of one byte inside a run of rising bytes: the byte before,
// both counts and, of one byte, the first axis value.
bool countsInsideARun(const ImageValues& values, const InlineStructure& structure) {
    const std::size_t at = structure.header;
    if (structure.countBytes != 1 || at == 0)
        return false;
    const bool rising =
        values.byte(at - 1) < values.byte(at) && values.byte(at) < values.byte(at + 1);
    return rising && (structure.first.valueBytes != 1 ||
                      values.byte(at + 1) < values.byte(structure.first.firstValue));
}

// A curve whose cells, as wide as its axis, carry the axis' run on to the
// last: one run of rising values, no axis and cells.
bool cellsCarryTheAxisOn(const ImageValues& values, const InlineStructure& structure) {
    const InlineAxis& axis = structure.first;
    if (structure.cellBytes != axis.valueBytes)
        return false;
    int previous = axisValue(values, axis, axis.count - 1);
    for (std::size_t i = 0; i < structure.columns; ++i) {
        const int cell = values.value(structure.firstCell + i * structure.cellBytes,
                                      structure.cellBytes, axis.isSigned);
        if (cell <= previous)
            return false;
        previous = cell;
    }
    return true;
}

// Cells that, read row after row, only rise or only fall: a run of values
// cut into a grid, not a table.
bool cellsRunOneWay(const Cells& cells) {
    bool rising = true;
    bool falling = true;
    for (std::size_t i = 1; i < cells.count() && (rising || falling); ++i) {
        const int step = cells[i] - cells[i - 1];
        rising = rising && step > 0;
        falling = falling && step < 0;
    }
    return rising || falling;
}

// The cells' mean step to their neighbours in the row and in the column,
// against the mean distance of two cells taken at random (about 1.41 times
// the mean absolute deviation); 0 where every cell holds one value.
double roughness(const Cells& cells) {
    const std::size_t count = cells.count();
    const std::size_t columns = cells.columns();
    long long sum = 0;
    int lowest = cells[0];
    int highest = lowest;
    long long stepSum = 0;
    for (std::size_t row = 0; row < count; row += columns) {
        for (std::size_t i = row; i < row + columns; ++i) {
            const int cell = cells[i];
            sum += cell;
            lowest = std::min(lowest, cell);
            highest = std::max(highest, cell);
        }
        for (std::size_t i = row; i + 1 < row + columns; ++i)
            stepSum += std::abs(cells[i + 1] - cells[i]);
        if (row + columns < count)
            for (std::size_t i = row; i < row + columns; ++i)
                stepSum += std::abs(cells[i + columns] - cells[i]);
    }
    if (lowest == highest)
        return 0.0;
    // A step to the right neighbour in each row, and to the one below in
    // every row but the last.
    const std::size_t rows = count / columns;
    const std::size_t steps = rows * (columns - 1) + (rows - 1) * columns;
    const double mean = static_cast<double>(sum) / static_cast<double>(count);
    double deviation = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        deviation += std::abs(cells[i] - mean);
    const double randomDistance = 1.41 * deviation / static_cast<double>(count);
    return static_cast<double>(stepSum) / static_cast<double>(steps) / randomDistance;
}

// The most a table's smooth cells are worth: a quarter bit a cell, up to
// mostSmoothnessBits.
double mostSmoothnessOf(const InlineStructure& structure) {
    return std::min(mostSmoothnessBits,
                    smoothnessBitsPerCell * static_cast<double>(structure.cellCount()));
}

double smoothnessBits(const InlineStructure& structure, double rough) {
    const double most = mostSmoothnessOf(structure);
    return std::clamp(most * (1.0 - rough), -most, most);
}

// How far the values after a curve lie from its cells (as many, as wide),
// against the cells' mean step: log2 of it, within ±mostFollowingLog, the
// most where the image ends first. Values like the cells say that the
// table goes on, and so is not this one.
double followingLog(const ImageValues& values, const InlineStructure& structure,
                    const Cells& cells) {
    const std::size_t count = structure.columns;
    const std::size_t end = structure.end();
    if (end + count * structure.cellBytes > values.size())
        return mostFollowingLog;
    long long stepSum = 0;
    long long distanceSum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int cell = cells[i];
        if (i > 0)
            stepSum += std::abs(cell - cells[i - 1]);
        distanceSum += std::abs(
            cell - values.value(end + i * structure.cellBytes, structure.cellBytes, false));
    }
    const double meanStep =
        std::max(1.0, static_cast<double>(stepSum) / static_cast<double>(count - 1));
    const double distance =
        static_cast<double>(distanceSum) / static_cast<double>(count) / meanStep;
    return std::clamp(std::log2(std::max(distance, 1e-3)), -mostFollowingLog, mostFollowingLog);
}

bool axisRuledOut(const ImageValues& values, const InlineAxis& axis) {
    return risesByteByByte(values, axis) || runsIntoErasedFlash(values, axis);
}

double countBits(const InlineStructure& structure) {
    return structure.countBytes == 2 ? wordCountBits : byteCountBits;
}

double signedCost(const InlineStructure& structure) {
    const int axes = (structure.first.isSigned ? 1 : 0) +
                     (structure.isTwoDimensional() && structure.second.isSigned ? 1 : 0);
    return signedAxisCost * axes;
}

using AxisFacts = ReadingWeigher::AxisFacts;

std::optional<double> bareAxisEvidence(const InlineStructure& axis, const AxisFacts& facts) {
    const double closure = facts.runGoesOn ? 0.0 : log2Factorial(axis.columns);
    return countBits(axis) + closure - bareAxisCost - signedCost(axis);
}

bool allOneValue(const Cells& cells) {
    for (std::size_t i = 1; i < cells.count(); ++i)
        if (cells[i] != cells[0])
            return false;
    return true;
}

// The values after a curve are weighed before its smoothness: they rule
// out most curves that end hopeless, for less than the roughness costs.
std::optional<double> curveEvidence(const ImageValues& values, const InlineStructure& curve,
                                    const AxisFacts& axis, double hopeless) {
    double bits = countBits(curve) - tableCost - signedCost(curve);
    if (!axis.runGoesOn)
        bits += log2Factorial(curve.columns);
    if (curve.countBytes == 1 && curve.cellBytes == 2)
        bits -= widerCellsCost;
    const double mostFollowing = followingWeight * (mostFollowingLog - followingIndifferent);
    if (bits + mostSmoothnessOf(curve) + mostFollowing <= hopeless ||
        cellsCarryTheAxisOn(values, curve))
        return std::nullopt;
    const Cells cells(values, curve);
    // Cells of one value, and those alone, are no rougher than nothing.
    if (allOneValue(cells))
        return bits + mostFollowing -
               flatCellByteCost * static_cast<double>(curve.columns * curve.cellBytes) +
               smoothnessBits(curve, 0.0);
    bits += followingWeight * (followingLog(values, curve, cells) - followingIndifferent);
    if (curve.countBytes == 2 && curve.cellBytes == 1)
        bits -= narrowCellsCost;
    if (bits + mostSmoothnessOf(curve) <= hopeless)
        return std::nullopt;
    return bits + smoothnessBits(curve, roughness(cells));
}

std::optional<double> mapEvidence(const ImageValues& values, const InlineStructure& map,
                                  const AxisFacts& first, const AxisFacts& second,
                                  double hopeless) {
    // Axes of one width follow each other: the first's run carried on
    // into the second is one run.
    const bool firstCloses = map.first.valueBytes != map.second.valueBytes || !first.runGoesOn;
    const bool secondCloses = !second.runGoesOn;
    if ((!firstCloses && !secondCloses) || second.ruledOut || countsInsideARun(values, map))
        return std::nullopt;
    double bits = countBits(map) + secondCountBits - tableCost - signedCost(map);
    if (firstCloses)
        bits += log2Factorial(map.rows);
    if (secondCloses)
        bits += log2Factorial(map.columns);
    if (map.countBytes == 1 && map.first.valueBytes == 2 &&
        static_cast<int>(values.word(map.header)) < axisValue(values, map.first, 0))
        bits -= countsBelowAxisCost;
    if (map.first.valueBytes == map.second.valueBytes && map.cellBytes != map.first.valueBytes)
        bits -= widerCellsCost;
    if (bits + mostSmoothnessOf(map) <= hopeless)
        return std::nullopt;
    const Cells cells(values, map);
    if (cellsRunOneWay(cells))
        return std::nullopt;
    return bits + smoothnessBits(map, roughness(cells));
}

} // namespace

AxisFacts ReadingWeigher::factsOf(const InlineAxis& axis, ByteOrder order, KnownAxis& known) const {
    if (!known.known || known.axis != axis || known.order != order) {
        const ImageValues values(image_, order);
        known = {axis, order, {axisRuledOut(values, axis), runGoesOn(values, axis)}, true};
    }
    return known.facts;
}

std::optional<double> ReadingWeigher::evidenceOf(const InlineStructure& structure,
                                                 double hopeless) {
    const ImageValues values(image_, structure.order);
    const AxisFacts first = factsOf(structure.first, structure.order, first_);
    if (first.ruledOut)
        return std::nullopt;
    std::optional<double> bits;
    if (structure.isBareAxis())
        bits = bareAxisEvidence(structure, first);
    else if (structure.isTwoDimensional())
        bits = mapEvidence(values, structure, first,
                           factsOf(structure.second, structure.order, second_), hopeless);
    else
        bits = curveEvidence(values, structure, first, hopeless);
    if (bits && *bits <= hopeless)
        return std::nullopt;
    return bits;
}

} // namespace kvarnol
