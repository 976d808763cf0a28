// The inline tables found in images built by hand: each layout the finder
// reads (counts of one byte or two, in both byte orders, axes of mixed
// widths, a filler byte before a two-byte field, tables of one dimension),
// the readings it must refuse, and images too small for any table.

#include "engine/InlineTables.h"
#include "engine/InlineMarks.h"
#include "engine/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace kvarnol {

// A found map as the failures show it.
void PrintTo(const FoundMap& map, std::ostream* out) {
    *out << "cells 0x" << std::hex << map.firstCell << std::dec << " " << map.rows << "x"
         << map.columns << " of " << map.cellBytes
         << (map.order == ByteOrder::bigEndian ? " BE" : "");
    for (const auto& axis : {map.rowAxis, map.columnAxis})
        if (axis)
            *out << ", axis 0x" << std::hex << axis->firstValue << std::dec << " of "
                 << axis->valueBytes;
}

} // namespace kvarnol

namespace {

using kvarnol::ByteOrder;
using kvarnol::FoundAxis;
using kvarnol::FoundMap;
using Bytes = std::vector<std::uint8_t>;

// One field of a table as it is written: its values, each of `bytes` bytes.
struct Field {
    std::vector<unsigned> values;
    int bytes = 1;
};

// Rising axis values: of one byte from 10 on; of two bytes with both
// bytes rising and never zero, as a word never reads as a count in the
// other byte order.
std::vector<unsigned> axisValues(std::size_t count, int bytes) {
    std::vector<unsigned> values;
    for (unsigned i = 0; i < count; ++i)
        values.push_back(bytes == 1 ? 10 + 11 * i : (0x11 + 7 * i) << 8 | (0x11 + i));
    return values;
}

// Cells that change smoothly along rows and columns, as calibrations do;
// two-byte ones with both bytes changing, and no zero byte.
std::vector<unsigned> smoothCells(std::size_t rows, std::size_t columns, int bytes) {
    std::vector<unsigned> cells;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c)
            cells.push_back(bytes == 1 ? 40 + 3 * r + 2 * c + (r * c) % 3
                                       : (0x11 + 3 * r + 2 * c) << 8 | (0x80 + 5 * r + 3 * c));
    return cells;
}

// An image of erased flash with tables written into it.
class Image {
public:
    explicit Image(std::size_t size, ByteOrder order = ByteOrder::littleEndian)
        : bytes_(size, 0xFF), order_(order) {}

    // Writes the fields one after another from `at`, a two-byte field after
    // one filler byte where it would begin at an odd offset; the offset of
    // each field's first value.
    std::vector<std::size_t> write(std::size_t at, const std::vector<Field>& fields) {
        std::vector<std::size_t> starts;
        for (const Field& field : fields) {
            if (field.bytes == 2 && at % 2 != 0)
                bytes_[at++] = 0x00;
            starts.push_back(at);
            for (const unsigned value : field.values)
                at = put(at, value, field.bytes);
        }
        return starts;
    }

    const Bytes& bytes() const { return bytes_; }
    // The image cut right after a map's last cell.
    Bytes endingWith(const FoundMap& map) const {
        return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(map.lastByte() + 1)};
    }

private:
    std::size_t put(std::size_t at, unsigned value, int width) {
        if (width == 1) {
            bytes_.at(at) = static_cast<std::uint8_t>(value);
            return at + 1;
        }
        const auto low = static_cast<std::uint8_t>(value);
        const auto high = static_cast<std::uint8_t>(value >> 8);
        bytes_.at(at) = order_ == ByteOrder::littleEndian ? low : high;
        bytes_.at(at + 1) = order_ == ByteOrder::littleEndian ? high : low;
        return at + 2;
    }

    Bytes bytes_;
    ByteOrder order_;
};

// A table of two dimensions and how it is written.
struct MapLayout {
    std::string name;
    ByteOrder order;
    int countBytes;
    std::size_t rows;
    std::size_t columns;
    int rowAxisBytes;
    int columnAxisBytes;
    int cellBytes;
};

void PrintTo(const MapLayout& layout, std::ostream* out) {
    *out << layout.name;
}

FoundMap writeMap(Image& image, std::size_t at, const MapLayout& layout) {
    const auto starts = image.write(
        at, {{{static_cast<unsigned>(layout.rows), static_cast<unsigned>(layout.columns)},
              layout.countBytes},
             {axisValues(layout.rows, layout.rowAxisBytes), layout.rowAxisBytes},
             {axisValues(layout.columns, layout.columnAxisBytes), layout.columnAxisBytes},
             {smoothCells(layout.rows, layout.columns, layout.cellBytes), layout.cellBytes}});
    FoundMap map;
    map.firstCell = starts[3];
    map.rows = layout.rows;
    map.columns = layout.columns;
    map.cellBytes = layout.cellBytes;
    map.order = layout.order;
    map.rowAxis = FoundAxis{starts[1], layout.rows, layout.rowAxisBytes};
    map.columnAxis = FoundAxis{starts[2], layout.columns, layout.columnAxisBytes};
    return map;
}

class InlineMaps : public testing::TestWithParam<MapLayout> {};

// Each layout after erased flash, the image ending with its last cell: found
// as written, rows the count that stands first.
TEST_P(InlineMaps, AreFoundAsWritten) {
    const MapLayout& layout = GetParam();
    Image image(4096, layout.order);
    const FoundMap map = writeMap(image, 0x400, layout);
    const Bytes bytes = image.endingWith(map);
    EXPECT_EQ(kvarnol::findInlineTables(bytes), std::vector<FoundMap>{map});
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InlineMaps,
    testing::Values(MapLayout{"ByteCountsAxesAndCells", ByteOrder::littleEndian, 1, 8, 6, 1, 1, 1},
                    MapLayout{"ByteCountsAndAxesWordCells", ByteOrder::littleEndian, 1, 9, 8, 1, 1,
                              2},
                    MapLayout{"WordCountsAxesAndCells", ByteOrder::littleEndian, 2, 7, 9, 2, 2, 2},
                    MapLayout{"WordCountsBigEndian", ByteOrder::bigEndian, 2, 7, 9, 2, 2, 2},
                    MapLayout{"ByteCountsWordRowAxis", ByteOrder::littleEndian, 1, 8, 8, 2, 1, 1},
                    MapLayout{"ByteCountsWordColumnAxisAfterFiller", ByteOrder::littleEndian, 1, 15,
                              6, 1, 2, 1}),
    [](const auto& info) { return info.param.name; });

// An image's byte order is told by its axes of two-byte counts: after a
// big-endian table with those, a table with one-byte counts and a
// two-byte axis reads big-endian too.
TEST(InlineMaps, ReadBigEndianWhereTheTwoByteCountsTellIt) {
    Image image(4096, ByteOrder::bigEndian);
    const FoundMap words = writeMap(image, 0x400, {"", ByteOrder::bigEndian, 2, 7, 9, 2, 2, 2});
    const FoundMap mixed =
        writeMap(image, words.lastByte() + 1, {"", ByteOrder::bigEndian, 1, 6, 5, 1, 2, 2});
    const Bytes bytes = image.endingWith(mixed);
    EXPECT_EQ(kvarnol::findInlineTables(bytes), (std::vector<FoundMap>{words, mixed}));
}

// A table of one dimension: its count, axis and cells.
FoundMap writeCurve(Image& image, std::size_t at, int countBytes, std::size_t count, int cellBytes,
                    ByteOrder order) {
    const auto starts = image.write(at, {{{static_cast<unsigned>(count)}, countBytes},
                                         {axisValues(count, countBytes), countBytes},
                                         {smoothCells(1, count, cellBytes), cellBytes}});
    FoundMap map;
    map.firstCell = starts[2];
    map.columns = count;
    map.cellBytes = cellBytes;
    map.order = order;
    map.columnAxis = FoundAxis{starts[1], count, countBytes};
    return map;
}

TEST(InlineCurves, AreFoundAsWrittenInEachLayout) {
    struct Case {
        int countBytes;
        int cellBytes;
        ByteOrder order;
    };
    for (const Case c : {Case{1, 1, ByteOrder::littleEndian}, Case{1, 2, ByteOrder::littleEndian},
                         Case{2, 2, ByteOrder::littleEndian}, Case{2, 2, ByteOrder::bigEndian}}) {
        SCOPED_TRACE(std::to_string(c.countBytes) + " " + std::to_string(c.cellBytes));
        Image image(2048, c.order);
        const FoundMap curve = writeCurve(image, 0x200, c.countBytes, 8, c.cellBytes, c.order);
        const Bytes bytes = image.endingWith(curve);
        EXPECT_EQ(kvarnol::findInlineTables(bytes), std::vector<FoundMap>{curve});
    }
}

// Tables and a curve packed one after another, as a calibration area keeps
// them: each found, none swallowing the next.
TEST(InlineTables, FindTablesPackedOneAfterAnother) {
    Image image(4096);
    std::vector<FoundMap> written;
    std::size_t at = 0x200;
    for (const MapLayout& layout : {MapLayout{"", ByteOrder::littleEndian, 1, 8, 6, 1, 1, 1},
                                    MapLayout{"", ByteOrder::littleEndian, 1, 10, 12, 1, 1, 1},
                                    MapLayout{"", ByteOrder::littleEndian, 1, 6, 6, 1, 1, 1}}) {
        written.push_back(writeMap(image, at, layout));
        at = written.back().lastByte() + 1;
    }
    written.push_back(writeCurve(image, at, 1, 9, 1, ByteOrder::littleEndian));
    const Bytes bytes = image.endingWith(written.back());
    EXPECT_EQ(kvarnol::findInlineTables(bytes), written);
}

TEST(InlineTables, RefuseAnAxisThatDoesNotRise) {
    Image image(2048);
    // The row axis' third value repeats the second.
    image.write(0x300, {{{6, 5}, 1},
                        {{10, 30, 30, 50, 70, 90}, 1},
                        {axisValues(5, 1), 1},
                        {smoothCells(6, 5, 1), 1}});
    EXPECT_TRUE(kvarnol::findInlineTables(image.bytes()).empty());
}

TEST(InlineTables, RefuseATableCutOffByTheImagesEnd) {
    Image whole(1024);
    const FoundMap map = writeMap(whole, 0x300, {"", ByteOrder::littleEndian, 1, 8, 8, 1, 1, 1});
    ASSERT_EQ(kvarnol::findInlineTables(whole.bytes()), std::vector<FoundMap>{map});
    const Bytes cut(whole.bytes().begin(),
                    whole.bytes().begin() + static_cast<std::ptrdiff_t>(map.lastByte()));
    for (const FoundMap& found : kvarnol::findInlineTables(cut))
        EXPECT_NE(found.rows, map.rows) << testing::PrintToString(found);
}

TEST(InlineTables, FindNothingInAnEmptyOrTinyImage) {
    for (const Bytes& image : {Bytes{}, Bytes{0x03}, Bytes{0x03, 0x01, 0x02}, Bytes(5, 0x02)})
        EXPECT_TRUE(kvarnol::findInlineTables(image).empty());
}

// The ways of marking a chunk with vector registers that this processor has.
std::vector<kvarnol::MarkChunk> vectorMarkingsOfThisProcessor() {
    std::vector<kvarnol::MarkChunk> ways;
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2"))
        ways.push_back(kvarnol::marksOfChunkAvx512);
    if (__builtin_cpu_supports("avx2"))
        ways.push_back(kvarnol::marksOfChunkAvx2);
    ways.push_back(kvarnol::marksOfChunkSse2);
#endif
    return ways;
}

// Every way of marking an image's chunks (InlineMarks.h) marks as the
// byte-by-byte one, on random bytes seeded with counts and rising runs.
TEST(InlineMarks, EveryWayMarksAsThePlainOne) {
    const std::vector<kvarnol::MarkChunk> ways = vectorMarkingsOfThisProcessor();
    if (ways.empty())
        GTEST_SKIP() << "no way of vector registers on this processor";
    std::mt19937 random(20261228);
    Bytes bytes(64 + kvarnol::marksReadAhead);
    for (int round = 0; round < 20000; ++round) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned kind = random() % 4;
            bytes[i] = static_cast<std::uint8_t>(kind == 0            ? 2 + random() % 31
                                                 : kind == 1 && i > 0 ? bytes[i - 1] + random() % 40
                                                 : kind == 2          ? 0
                                                                      : random());
        }
        for (const ByteOrder order : {ByteOrder::littleEndian, ByteOrder::bigEndian})
            for (const auto way : ways)
                ASSERT_EQ(way(bytes.data(), order), kvarnol::marksOfChunkPlain(bytes.data(), order))
                    << "round " << round;
    }
}

// Filler, 00 or FF throughout, is marked without the chunk's bytes as
// the byte-by-byte way marks it, whatever follows, and so by every way.
TEST(InlineMarks, OfFillerAreThoseOfThePlainWay) {
    const std::vector<kvarnol::MarkChunk> ways = vectorMarkingsOfThisProcessor();
    std::mt19937 random(20261229);
    Bytes bytes(64 + kvarnol::marksReadAhead);
    for (const std::uint8_t filler : {0x00, 0xFF}) {
        for (int round = 0; round < 2000; ++round) {
            std::fill(bytes.begin(), bytes.begin() + 64, filler);
            for (std::size_t i = 64; i < bytes.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>(random() % 3 == 0 ? filler : random());
            for (const ByteOrder order : {ByteOrder::littleEndian, ByteOrder::bigEndian}) {
                const auto marks = kvarnol::marksOfFiller(bytes.data(), order);
                ASSERT_TRUE(marks);
                ASSERT_EQ(*marks, kvarnol::marksOfChunkPlain(bytes.data(), order));
                for (const auto way : ways)
                    ASSERT_EQ(way(bytes.data(), order), *marks);
            }
        }
    }
    bytes[17] = 0x01;
    EXPECT_FALSE(kvarnol::marksOfFiller(bytes.data(), ByteOrder::littleEndian));
}

} // namespace
