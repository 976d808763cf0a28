// The tables found through the code, on small images built by hand: the
// calibration data in the segment from 0x10000 (the processor's 0x810000,
// pages 0x204 to 0x207), the code in the first segment, calling routines
// that lie elsewhere. The bytes around are erased flash (0xFF), which no
// axis or instruction of interest reads as.

#include "engine/CodeReferencedTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace kvarnol;

namespace {

constexpr std::size_t dataSegment = 0x10000;
constexpr std::uint16_t dataPage = 0x206; // the processor's 0x818000: offset 0x18000

// An image with instructions written one after another from 0x1000.
class CodeImage {
public:
    explicit CodeImage(std::size_t size = 0x20000) : bytes_(size, 0xFF) {}

    // An axis of byte values at `offset` of the data segment: its count,
    // then the values.
    void byteAxis(std::size_t at, std::initializer_list<std::uint8_t> values) {
        bytes_[at] = static_cast<std::uint8_t>(values.size());
        std::size_t next = at + 1;
        for (const std::uint8_t value : values)
            bytes_[next++] = value;
    }

    void emit(std::initializer_list<std::uint8_t> instruction) {
        for (const std::uint8_t byte : instruction)
            bytes_[code_++] = byte;
    }
    void moveImmediate(int reg, std::uint16_t word) {
        emit({0xE6, registerField(reg), low(word), high(word)});
    }
    void moveFrom(int reg, std::uint16_t variable) {
        emit({0xF2, registerField(reg), low(variable), high(variable)});
    }
    void moveByteFrom(int reg, std::uint16_t variable) {
        emit({0xC2, registerField(reg), low(variable), high(variable)});
    }
    void push(int reg) { emit({0x88, static_cast<std::uint8_t>(reg << 4)}); }
    void call(std::uint32_t routine) {
        emit({0xDA, static_cast<std::uint8_t>(routine >> 16), low(routine), high(routine)});
    }
    void storeResult(std::uint16_t variable) { emit({0xF6, 0xF4, low(variable), high(variable)}); }
    void storeResultByte(std::uint16_t variable) {
        emit({0xF7, 0xF8, low(variable), high(variable)});
    }
    void dropStacked(int words) { emit({0x08, static_cast<std::uint8_t>(2 * words)}); }
    void returnFromRoutine() { emit({0xDB, 0x00}); }
    // "jmpr cc, relative": `condition` 0 always jumps; `words` ahead.
    void jumpAhead(std::uint8_t condition, std::uint8_t words) {
        emit({static_cast<std::uint8_t>(condition << 4 | 0x0D), words});
    }

    // An axis lookup's call: R12 the axis' offset in the data segment, R13
    // the input, its result stored to `variable`.
    void lookUpAxis(std::uint16_t axis, std::uint16_t variable) {
        moveImmediate(12, axis);
        moveByteFrom(13, 0xF98B);
        call(axisLookup);
        storeResult(variable);
    }

    // A table lookup's call: R12 the table, R13 the column axis, R14 and
    // R15 the places on the row and the column axis.
    void lookUpTable(std::uint16_t table, std::uint16_t columnAxis, std::uint16_t rowPlace,
                     std::uint16_t columnPlace) {
        moveImmediate(12, table);
        moveImmediate(13, columnAxis);
        moveFrom(14, rowPlace);
        moveFrom(15, columnPlace);
        call(tableLookup);
        storeResultByte(0xA000);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }

    static constexpr std::uint32_t axisLookup = 0x0075D2;
    static constexpr std::uint32_t tableLookup = 0x0078B8;

private:
    static std::uint8_t registerField(int reg) { return static_cast<std::uint8_t>(0xF0 + reg); }
    static std::uint8_t low(std::uint32_t word) { return static_cast<std::uint8_t>(word); }
    static std::uint8_t high(std::uint32_t word) { return static_cast<std::uint8_t>(word >> 8); }

    std::vector<std::uint8_t> bytes_;
    std::size_t code_ = 0x1000;
};

FoundAxis byteAxisAt(std::size_t count, std::size_t countAt) {
    return {countAt + 1, count, 1};
}

// The image of the main path: a table of 4 rows and 3 columns at 0x10200,
// its row axis at 0x10100 and its column axis at 0x10110, looked up
// through the places two axis lookups store.
CodeImage imageWithOneTable() {
    CodeImage image;
    image.byteAxis(dataSegment + 0x100, {10, 20, 30, 40});
    image.byteAxis(dataSegment + 0x110, {1, 2, 3});
    image.lookUpAxis(0x100, 0x8F50);
    image.lookUpAxis(0x110, 0x8F52);
    image.lookUpTable(0x200, 0x110, 0x8F50, 0x8F52);
    image.returnFromRoutine();
    return image;
}

TEST(CodeReferencedTables, FindsATableThroughTheLookupsOfItsAxes) {
    CodeImage image = imageWithOneTable();
    const auto maps = findCodeReferencedTables(image.bytes());
    ASSERT_EQ(maps.size(), 1u);
    const FoundMap& map = maps[0];
    EXPECT_EQ(map.firstCell, dataSegment + 0x200);
    EXPECT_EQ(map.rows, 4u);
    EXPECT_EQ(map.columns, 3u);
    EXPECT_EQ(map.cellBytes, 1);
    EXPECT_EQ(map.rowAxis, byteAxisAt(4, dataSegment + 0x100));
    EXPECT_EQ(map.columnAxis, byteAxisAt(3, dataSegment + 0x110));
    EXPECT_EQ(map.foundBy, FoundBy::codeReference);
}

// The table's places pushed onto the user stack, the row's last, and the
// table and the column axis named by an offset in a page (R13, R15): the
// row's place straight from the axis lookup's R4, the column's loaded.
TEST(CodeReferencedTables, FindsAPagedTableWhosePlacesArePushed) {
    constexpr std::uint32_t pagedAxisLookup = 0x8040D6;
    constexpr std::uint32_t pagedTableLookup = 0x804906;
    CodeImage image;
    const std::size_t page = 0x18000;
    image.byteAxis(page + 0x0C47, {1, 2, 3, 4, 5});
    image.byteAxis(page + 0x0C50, {5, 10, 15});
    for (const auto& [axis, variable] : {std::pair{0x0C47, 0xA3B8}, std::pair{0x0C50, 0xA3BA}}) {
        image.moveImmediate(12, static_cast<std::uint16_t>(axis));
        image.moveImmediate(13, dataPage);
        image.moveByteFrom(14, 0xF98B);
        image.call(pagedAxisLookup);
        image.storeResult(static_cast<std::uint16_t>(variable));
    }
    image.moveFrom(5, 0xA3B8); // the column's place, pushed first
    image.push(5);
    image.push(4); // the row's: the last lookup's result
    image.moveImmediate(12, 0x0BC7);
    image.moveImmediate(13, dataPage);
    image.moveImmediate(14, 0x0C47);
    image.moveImmediate(15, dataPage);
    image.call(pagedTableLookup);
    image.dropStacked(2);
    image.storeResultByte(0xA3BC);
    image.returnFromRoutine();

    const auto maps = findCodeReferencedTables(image.bytes());
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].firstCell, page + 0x0BC7);
    EXPECT_EQ(maps[0].rows, 3u);
    EXPECT_EQ(maps[0].columns, 5u);
    EXPECT_EQ(maps[0].rowAxis, byteAxisAt(3, page + 0x0C50));
    EXPECT_EQ(maps[0].columnAxis, byteAxisAt(5, page + 0x0C47));
}

// Where the code picks one of several tables before one call (jumps over
// the other loads of R12), each of them is found, with the same axes.
TEST(CodeReferencedTables, FindsEachTableThatJumpsLeadToOneCall) {
    CodeImage image;
    image.byteAxis(dataSegment + 0x100, {10, 20, 30, 40});
    image.byteAxis(dataSegment + 0x110, {1, 2, 3});
    image.lookUpAxis(0x100, 0x8F50);
    image.lookUpAxis(0x110, 0x8F52);
    image.jumpAhead(0x3, 4);        // 0x1020: on a condition to 0x102A
    image.jumpAhead(0x2, 6);        // 0x1022: on another to 0x1030
    image.moveImmediate(12, 0x200); // 0x1024
    image.jumpAhead(0x0, 5);        // 0x1028: always, to 0x1034
    image.moveImmediate(12, 0x240); // 0x102A
    image.jumpAhead(0x0, 2);        // 0x102E: always, to 0x1034
    image.moveImmediate(12, 0x280); // 0x1030
    image.moveImmediate(13, 0x110); // 0x1034
    image.moveFrom(14, 0x8F50);
    image.moveFrom(15, 0x8F52);
    image.call(CodeImage::tableLookup);
    image.storeResultByte(0xA000);
    image.returnFromRoutine();

    const auto maps = findCodeReferencedTables(image.bytes());
    std::vector<std::size_t> firstCells;
    for (const FoundMap& map : maps) {
        firstCells.push_back(map.firstCell);
        EXPECT_EQ(map.rows, 4u);
        EXPECT_EQ(map.columns, 3u);
    }
    EXPECT_EQ(firstCells, (std::vector<std::size_t>{dataSegment + 0x200, dataSegment + 0x240,
                                                    dataSegment + 0x280}));
}

// A table looked up on one axis: R12 the table, R13 its place on the axis.
TEST(CodeReferencedTables, ATableOnOneAxisIsARow) {
    CodeImage image;
    image.byteAxis(dataSegment + 0x100, {10, 20, 30, 40});
    image.byteAxis(dataSegment + 0x110, {1, 2, 3});
    image.lookUpAxis(0x100, 0x8F50);
    image.lookUpAxis(0x110, 0x8F52);
    image.moveImmediate(12, 0x301);
    image.moveFrom(13, 0x8F50);
    image.call(0x0077B6);
    image.storeResultByte(0xA002);
    image.returnFromRoutine();

    const auto maps = findCodeReferencedTables(image.bytes());
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].firstCell, dataSegment + 0x301);
    EXPECT_EQ(maps[0].rows, 1u);
    EXPECT_EQ(maps[0].columns, 4u);
    EXPECT_EQ(maps[0].columnAxis, byteAxisAt(4, dataSegment + 0x100));
    EXPECT_FALSE(maps[0].rowAxis.has_value());
}

// What the code names is no table where its axis does not rise, or where
// the axis or the cells would run past the image's end. The axis lookup
// is called for other axes too, so that it is still told by its calls.
TEST(CodeReferencedTables, RefusesWhatIsNoTable) {
    const auto imageLookingUp = [](std::uint16_t rowAxis, std::uint16_t table) {
        CodeImage image;
        image.byteAxis(dataSegment + 0x100, {10, 20, 30, 40});
        image.byteAxis(dataSegment + 0x110, {1, 2, 3});
        image.lookUpAxis(rowAxis, 0x8F50);
        for (const std::uint16_t variable : {0x8F52, 0x8F54, 0x8F56})
            image.lookUpAxis(0x110, variable);
        image.lookUpTable(table, 0x110, 0x8F50, 0x8F52);
        image.returnFromRoutine();
        return image;
    };
    {
        SCOPED_TRACE("the image as it is: a table");
        CodeImage image = imageLookingUp(0x100, 0x200);
        EXPECT_EQ(findCodeReferencedTables(image.bytes()).size(), 1u);
    }
    {
        SCOPED_TRACE("a row axis that does not rise strictly");
        CodeImage image = imageLookingUp(0x100, 0x200);
        image.bytes()[dataSegment + 0x103] = 20; // 10, 20, 20, 40
        EXPECT_TRUE(findCodeReferencedTables(image.bytes()).empty());
    }
    {
        SCOPED_TRACE("a row axis past the image's end");
        CodeImage image = imageLookingUp(0xFFFC, 0x200);
        auto& bytes = image.bytes();
        bytes[0x1FFFC] = 4; // four values, three of them in the image
        bytes[0x1FFFD] = 1;
        bytes[0x1FFFE] = 2;
        bytes[0x1FFFF] = 3;
        EXPECT_TRUE(findCodeReferencedTables(bytes).empty());
    }
    {
        SCOPED_TRACE("cells past the image's end");
        CodeImage image = imageLookingUp(0x100, 0xFFF8); // 12 cells from 0x1FFF8
        EXPECT_TRUE(findCodeReferencedTables(image.bytes()).empty());
    }
    {
        SCOPED_TRACE("cells up to the image's end");
        CodeImage image = imageLookingUp(0x100, 0xFFF4);
        const auto maps = findCodeReferencedTables(image.bytes());
        ASSERT_EQ(maps.size(), 1u);
        EXPECT_EQ(maps[0].lastByte(), 0x1FFFFu);
    }
}

// Images of no ME7 code find nothing, whatever their size.
TEST(CodeReferencedTables, FindsNothingInBytesThatAreNoCode) {
    for (const std::size_t size : {0u, 1u, 3u, 4u, 0x100u, 0x20000u}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> erased(size, 0xFF);
        const std::vector<std::uint8_t> zeros(size, 0x00);
        EXPECT_TRUE(findCodeReferencedTables(erased).empty());
        EXPECT_TRUE(findCodeReferencedTables(zeros).empty());
    }
}

} // namespace
