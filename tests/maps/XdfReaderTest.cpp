/*
 * Feeds definitions written as text to readXdf and checks the MapDefinition it gives, then has
 * readItemValues decode an item's cells from a few bytes and placeItem tell which bytes they take
 * in a file of a given length. A fault in an item or in the header is expected as the reason in
 * the item's placement, while text that is broken XML or has another root must throw XdfError. Two
 * tests work on real definition files instead, and the last one reads thousands of items both from
 * memory and from files.
 */
#include "maps/XdfReader.h"
#include "RealFirmware.h"
#include "TempFolder.h"
#include "XdfFixtures.h"
#include "maps/MapValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kvarnol;
using namespace kvarnol::maps;

namespace {

// The reference points into the definition's items, so the definition must outlive it. Of several
// items with one title the first is taken; a title that is not there throws, which fails the test
// with the title in the message.
const MapItem& itemTitled(const MapDefinition& definition, const std::string& title) {
    const auto found = std::find_if(definition.items.begin(), definition.items.end(),
                                    [&](const MapItem& item) { return item.title == title; });
    if (found == definition.items.end())
        throw std::runtime_error("no item " + title);
    return *found;
}

// The first physical value of the definition's only item in `file`.
double onlyValue(const std::string& text, const std::vector<std::uint8_t>& file) {
    const MapDefinition definition = readXdf(text);
    const ItemValues values = readItemValues(definition, definition.items.at(0), file);
    // An item that cannot be placed or scaled gives no values; its reason becomes the exception's
    // message, so that a failing test shows it.
    if (values.values.empty())
        throw std::runtime_error(values.unavailableReason);
    return values.values.front();
}

} // namespace

TEST(XdfReader, ReadsATableWithItsCategoryAxesAndScaling) {
    const std::string text = xdf::definition(
        "<XDFTABLE uniqueid=\"0x10\"><title> Ignition </title>"
        "<description>Angle</description><CATEGORYMEM index=\"0\" category=\"2\" />" +
            xdf::axis("x", "<EMBEDDEDDATA mmedaddress=\"0x0\" mmedelementsizebits=\"8\" />"
                           "<indexcount>3</indexcount><embedinfo type=\"1\" /><units>%</units>"
                           "<MATH equation=\"0.75*X\"/>") +
            xdf::axis("y", "<indexcount>2</indexcount><LABEL index=\"0\" value=\"low\" />"
                           "<LABEL index=\"1\" value=\"high\" />") +
            xdf::axis("z", "<EMBEDDEDDATA mmedtypeflags=\"0x01\" mmedaddress=\"3\" "
                           "mmedelementsizebits=\"8\" mmedrowcount=\"2\" mmedcolcount=\"3\" />"
                           "<units>grad</units><decimalpl>2</decimalpl>"
                           "<MATH equation=\"0.75*X-48.0\"/>") +
            "</XDFTABLE>"
            "<XDFTABLE uniqueid=\"0x11\"><title>Linked</title>" +
            xdf::axis("x", "<embedinfo type=\"3\" linkobjid=\"0x10\" />") +
            xdf::axis("z", "<EMBEDDEDDATA mmedaddress=\"3\" mmedcolcount=\"1\" />") + "</XDFTABLE>",
        "<CATEGORY index=\"0x0\" name=\"Fuel\" /><CATEGORY index=\"0x1\" name=\"Timing\" />");
    const MapDefinition definition = readXdf(text);
    ASSERT_EQ(definition.items.size(), 2u);
    EXPECT_EQ(definition.title, "Test");
    const MapItem& table = definition.items[0];
    // The text has blanks around the title, which reading removes.
    EXPECT_EQ(table.title, "Ignition");
    // An item counts categories from 1 and the header's index counts from 0, so category 2 is the
    // one with index 0x1.
    EXPECT_EQ(table.categories, std::vector<std::string>{"Timing"});
    EXPECT_EQ(table.units, "grad");
    EXPECT_EQ(table.decimals, 2);
    EXPECT_EQ(table.x().source, AxisSource::Embedded);
    EXPECT_EQ(table.y().source, AxisSource::Labels);
    EXPECT_EQ(table.y().labels, (std::vector<std::string>{"low", "high"}));
    // The link is by number: linkobjid 0x10 is the first table's uniqueid.
    EXPECT_EQ(definition.items[1].x().source, AxisSource::Linked);

    // Bytes 0 to 2 are the x axis, bytes 3 to 8 the table's two rows of three cells.
    const std::vector<std::uint8_t> file = {4, 8, 12, 64, 0xFF, 0x80, 0, 1, 2};
    const ItemValues values = readItemValues(definition, table, file);
    // Flag 0x01 makes the cells signed: 0xFF is -1 and gives 0.75 * -1 - 48 = -48.75, 0x80 is -128
    // and gives -144, and 64 gives 0.
    EXPECT_EQ(values.values, (std::vector<double>{0, -48.75, -144, -48, -47.25, -46.5}));
    // The axis has its own equation, without the table's -48: 4, 8 and 12 times 0.75.
    EXPECT_EQ(values.x, (std::vector<double>{3, 6, 9}));
    // The y axis has labels, which are text, and so no numbers to give.
    EXPECT_TRUE(values.y.empty());
    const ItemValues linked = readItemValues(definition, definition.items[1], file);
    // A linked axis takes the other table's values after scaling, all six of them, although the
    // table that links has a single column.
    EXPECT_EQ(linked.x, values.values);
    // A ByteRange counts from 1 and includes both ends: offsets 3 to 8 are bytes 4 to 9.
    EXPECT_EQ(placeItem(table, std::ssize(file)).range, (ByteRange{4, 9}));
}

// The flags add up: 0x01 is signed, 0x02 puts the low byte first and 0x10000 makes the cell a
// float. Without 0x02 the high byte comes first, so 0x34 0x12 is 0x3412, and without a size a cell
// has 8 bits.
TEST(XdfReader, DecodesCellsAsStoredAndScaled) {
    struct Case {
        const char* data;
        std::vector<std::uint8_t> file;
        const char* equation;
        double value;
    };
    // The 32-bit case has its top bit set: 0x80000001 must give 2147483649 and would be negative
    // if it were read as signed. With flags 0x03 the bytes 0xFE 0xFF are 0xFFFE, which is -2.
    const Case cases[] = {
        {"mmedaddress=\"0x1\" mmedelementsizebits=\"8\"", {0, 200}, "X", 200},
        {"mmedaddress=\"1\" mmedelementsizebits=\"8\" mmedtypeflags=\"0x01\"", {0, 200}, "X", -56},
        {"mmedaddress=\"0\" mmedelementsizebits=\"16\" mmedtypeflags=\"0x02\"",
         {0x34, 0x12},
         "X",
         0x1234},
        {"mmedaddress=\"0\" mmedelementsizebits=\"16\"", {0x34, 0x12}, "X", 0x3412},
        {"mmedaddress=\"0\" mmedelementsizebits=\"16\" mmedtypeflags=\"0x03\"",
         {0xFE, 0xFF},
         "X",
         -2},
        {"mmedaddress=\"0\" mmedelementsizebits=\"32\" mmedtypeflags=\"0x02\"",
         {1, 0, 0, 0x80},
         "X",
         2147483649.0},
        {"mmedaddress=\"0\" mmedelementsizebits=\"32\" mmedtypeflags=\"0x10002\"",
         {0, 0, 0xC0, 0x3F},
         "X",
         1.5},
        {"mmedaddress=\"0\"", {192}, "X/128", 1.5},
        {"mmedaddress=\"0\"", {100}, "(X-64)*0.5", 18},
        {"mmedaddress=\"0\"", {100}, "x*2", 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onlyValue(xdf::definition(xdf::constant("c", c.data, c.equation)), c.file),
                  c.value)
            << c.data << " " << c.equation;
}

// A region's size and the ranges of the items' values, which tell whether
// a definition belongs to the files; a range written wrongly is none, and
// no fault of the item's.
TEST(XdfReader, ReadsTheRegionsSizeAndEachItemsRangeOfValues) {
    // The range is put as XML behind the MATH element, so the constants differ in nothing but
    // their title and range.
    const auto constant = [](const std::string& title, const std::string& range) {
        return xdf::constant(title, "mmedaddress=\"0x0\"", "X", range);
    };
    const MapDefinition definition = readXdf(xdf::definition(
        constant("Both", "<min>-40.5</min><max>215.000000</max>") +
            constant("Reversed", "<min>10</min><max>5</max>") +
            constant("Written wrongly", "<min>zero</min><max>255</max>") +
            constant("Only one end", "<max>255</max>") +
            xdf::table("Table", "<EMBEDDEDDATA mmedaddress=\"0x4\" mmedcolcount=\"2\" />"
                                "<min>0</min><max>1.5</max>"),
        "<REGION type=\"0xFFFFFFFF\" startaddress=\"0x0\" size=\"0x10000\" />"));
    EXPECT_EQ(definition.regionSize, 0x10000);
    ASSERT_EQ(definition.items.size(), 5u);
    ASSERT_TRUE(definition.items[0].range);
    EXPECT_EQ(definition.items[0].range->minimum, -40.5);
    EXPECT_EQ(definition.items[0].range->maximum, 215.0);
    // Item 1 has its ends the wrong way round, item 2 a word in place of a number and item 3 a
    // maximum alone; one good end is not kept as half a range.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(definition.items[i].range) << definition.items[i].title;
        EXPECT_EQ(definition.items[i].cells.problem, "") << definition.items[i].title;
    }
    ASSERT_TRUE(definition.items[4].range);
    EXPECT_EQ(definition.items[4].range->maximum, 1.5);
    EXPECT_FALSE(readXdf(xdf::definition("")).regionSize);
}

TEST(XdfReader, AppliesTheHeadersDefaultsAndBaseOffset) {
    // In each definition below the cell must end up at offset 2, where 0x34 0x12 read low byte
    // first is 0x1234; at any other offset the value differs.
    const std::vector<std::uint8_t> file = {0, 0, 0x34, 0x12, 0, 0};
    const std::string item = xdf::constant("c", "mmedaddress=\"0x12\"");
    // The items give neither size nor flags, so the 16 bits and the byte order can come only from
    // here.
    const std::string defaults = "<DEFAULTS datasizeinbits=\"16\" signed=\"0\" lsbfirst=\"1\" />";
    // With subtract set the base is taken from the address: 0x12 - 16 = 2.
    EXPECT_EQ(onlyValue(xdf::definition(item, defaults + "<BASEOFFSET offset=\"16\" "
                                                         "subtract=\"1\" />"),
                        file),
              0x1234);
    // The base may also be the text of the element, and is then added: 0 + 2 = 2.
    EXPECT_EQ(onlyValue(xdf::definition(xdf::constant("c", "mmedaddress=\"0\""),
                                        defaults + "<baseoffset>0x2</baseoffset>"),
                        file),
              0x1234);
    // With subtract at 0 the attribute form adds as well: 1 + 1 = 2.
    EXPECT_EQ(onlyValue(xdf::definition(xdf::constant("c", "mmedaddress=\"1\""),
                                        defaults + "<BASEOFFSET offset=\"0x1\" subtract=\"0\" />"),
                        file),
              0x1234);
}

TEST(XdfReader, ReadsStridedAndColumnMajorCells) {
    // Two rows of two 8-bit cells, every other byte, rows 5 bytes apart.
    const std::string strided =
        xdf::table("t", "<EMBEDDEDDATA mmedaddress=\"0\" mmedrowcount=\"2\" mmedcolcount=\"2\" "
                        "mmedmajorstridebits=\"40\" mmedminorstridebits=\"16\" />");
    // The cells lie at row * 5 + column * 2, that is at offsets 0, 2, 5 and 7; the zeros between
    // them must not appear among the values.
    const std::vector<std::uint8_t> file = {1, 0, 2, 0, 0, 3, 0, 4, 0, 0};
    const MapDefinition definition = readXdf(xdf::definition(strided));
    EXPECT_EQ(readItemValues(definition, definition.items[0], file).values,
              (std::vector<double>{1, 2, 3, 4}));
    // The range runs from the first cell to the end of the last one, gaps included. The last cell
    // at offset 7 is byte 8, so the rest of the second row's stride does not count.
    EXPECT_EQ(placeItem(definition.items[0], 10).range, (ByteRange{1, 8}));

    const std::string columnMajor =
        xdf::table("t", "<EMBEDDEDDATA mmedaddress=\"0\" mmedtypeflags=\"0x04\" mmedrowcount=\"2\" "
                        "mmedcolcount=\"3\" />");
    const MapDefinition byColumn = readXdf(xdf::definition(columnMajor));
    // Values come out row by row whatever their order in the file. Flag 0x04 stores the columns 1
    // 4, 2 5 and 3 6 one after another, and reading gives the rows 1 2 3 and 4 5 6.
    EXPECT_EQ(
        readItemValues(byColumn, byColumn.items[0], std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6})
            .values,
        (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// A flag's bits are those stored, also in a cell that holds a signed
// (negative) or a float number.
TEST(XdfReader, ReadsAFlagAsItsMaskedBits) {
    struct Case {
        const char* data;
        const char* mask;
        std::vector<std::uint8_t> file;
        double value;
    };
    // The result is 1 or 0 and not the masked number: 0x04 under mask 0x04 gives 1. The mask has
    // to meet the bits before they become a number, since 0xFC00 is -1024 as a signed cell and
    // 0x7FC00001 is a NaN as a float, from which bit 0x1 could not be told.
    const Case cases[] = {
        {"mmedelementsizebits=\"8\"", "0x04", {0xFB}, 0},
        {"mmedelementsizebits=\"8\"", "0x04", {0x04}, 1},
        {"mmedelementsizebits=\"16\" mmedtypeflags=\"0x01\"", "0x0400", {0xFC, 0x00}, 1},
        {"mmedelementsizebits=\"16\" mmedtypeflags=\"0x01\"", "0x0400", {0xFB, 0xFF}, 0},
        {"mmedelementsizebits=\"32\" mmedtypeflags=\"0x10000\"", "0x1", {0x7F, 0xC0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        const std::string flag = std::string("<XDFFLAG><title>f</title><EMBEDDEDDATA "
                                             "mmedaddress=\"0\" ") +
                                 c.data + " /><mask>" + c.mask + "</mask></XDFFLAG>";
        EXPECT_EQ(onlyValue(xdf::definition(flag), c.file), c.value) << c.data << " " << c.mask;
    }
}

// Each fault stays with its item, which is reported with the reason; the
// item after it still serves.
TEST(XdfReader, ReportsAnItemThatCannotBePlacedWithItsReason) {
    struct Case {
        std::string item;
        // Elements for the header, empty where the fault lies in the item itself.
        std::string header;
        // The whole message, compared exactly; where a number is at fault it quotes the text as it
        // was written.
        const char* reason;
    };
    // Each item is placed in a file of 4 bytes, so a 16-bit cell at 0x3 needs byte 0x4, which is
    // past the end. Some numbers would look harmless if cut to 32 bits: 4294967297 rows would
    // become 1, and linkobjid 0x100000000 would become 0. With both strides at 8 bits, row 0
    // column 1 and row 1 column 0 fall on the same byte; with 16-bit cells and a stride of 8 bits,
    // each cell covers half of the next.
    const Case cases[] = {
        {xdf::constant("c", "mmedaddress=\"0x1G\""), "", "address \"0x1G\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"0x10;\""), "", "address \"0x10;\" is not a number"},
        {xdf::constant("c", "mmedelementsizebits=\"8\""), "", "no address"},
        {xdf::constant("c", "mmedaddress=\"2\""), "<BASEOFFSET offset=\"4\" subtract=\"1\" />",
         "address -0x2 lies before the file's start"},
        {xdf::constant("c", "mmedaddress=\"0x3\" mmedelementsizebits=\"16\""), "",
         "bytes 0x3 to 0x4 lie past the file's end (4 bytes)"},
        {xdf::constant("c", "mmedaddress=\"0x7FFFFFFFFFFFFFFF\""), "",
         "address \"0x7FFFFFFFFFFFFFFF\" lies past any file"},
        {xdf::constant("c", "mmedaddress=\"0\" mmedelementsizebits=\"12\""), "",
         "cells of 12 bits"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" mmedrowcount=\"4294967297\" />"), "",
         "mmedrowcount \"4294967297\" is out of range"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" mmedrowcount=\"2\" mmedcolcount=\"2\" "
                         "mmedmajorstridebits=\"8\" mmedminorstridebits=\"8\" />"),
         "", "strides of 8 and 8 bits put cells on each other"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" mmedcolcount=\"2\" "
                         "mmedelementsizebits=\"16\" mmedminorstridebits=\"8\" />"),
         "", "strides of 0 and 8 bits put cells on each other"},
        {xdf::constant("c", "mmedaddress=\"0\""), "<baseoffset>zz</baseoffset>",
         "base offset \"zz\" is not a number"},
        {"<XDFFLAG><title>c</title><EMBEDDEDDATA mmedaddress=\"0\" /></XDFFLAG>", "", "no mask"},
        {"<XDFTABLE><title>c</title></XDFTABLE>", "", "no data"},
        // A number written wrongly, or too large for what it is, anywhere
        // in the item or the header.
        {xdf::constant("c", "mmedaddress=\"--16\""), "", "address \"--16\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"-0x-20\""), "", "address \"-0x-20\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"0\" mmedelementsizebits=\"1 6\""), "",
         "mmedelementsizebits \"1 6\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"0\" mmedtypeflags=\"0x-2\""), "",
         "mmedtypeflags \"0x-2\" is not a number"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" mmedcolcount=\"two\" />"), "",
         "mmedcolcount \"two\" is not a number"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" />", "", "", "0x1FFFFFFFF"), "",
         "uniqueid \"0x1FFFFFFFF\" is out of range"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" />",
                    xdf::axis("x", "<embedinfo type=\"3\" linkobjid=\"0x100000000\" />")),
         "", "linkobjid \"0x100000000\" is out of range"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" />",
                    xdf::axis("x", "<indexcount>1</indexcount><LABEL index=\"x1\" value=\"a\" />")),
         "", "index \"x1\" is not a number"},
        {xdf::table("c", "<EMBEDDEDDATA mmedaddress=\"0\" /><decimalpl>1.5</decimalpl>"), "",
         "decimalpl \"1.5\" is not a number"},
        {"<XDFFLAG><title>c</title><EMBEDDEDDATA mmedaddress=\"0\" /><mask>0x1FFFFFFFF</mask>"
         "</XDFFLAG>",
         "", "mask \"0x1FFFFFFFF\" is out of range"},
        {xdf::constant("c", "mmedaddress=\"0\"", "X",
                       "<CATEGORYMEM index=\"0\" category=\"1x\" />"),
         "", "category \"1x\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"0\""), "<DEFAULTS datasizeinbits=\"-\" />",
         "datasizeinbits \"-\" is not a number"},
        {xdf::constant("c", "mmedaddress=\"0\""), "<CATEGORY index=\"0x\" name=\"a\" />",
         "index \"0x\" is not a number"},
    };
    const std::string good = xdf::constant("good", "mmedaddress=\"1\"");
    for (const Case& c : cases) {
        const MapDefinition definition = readXdf(xdf::definition(c.item + good, c.header));
        // A fault neither drops its item nor ends the reading, and the indices below rely on both
        // items being there.
        ASSERT_EQ(definition.items.size(), 2u) << c.reason;
        // Placing needs only the file's length, here 4, and none of its bytes.
        const Placement placement = placeItem(definition.items[0], 4);
        EXPECT_FALSE(placement.placed()) << c.reason;
        EXPECT_EQ(placement.notPlacedReason, c.reason);
        // A fault in the header can reach the good item too: with a base of 4 subtracted, its
        // address 1 becomes -3. It is therefore checked only where the header is empty.
        if (c.header.empty()) {
            EXPECT_TRUE(placeItem(definition.items[1], 4).placed()) << c.reason;
        }
    }
}

TEST(XdfReader, ReadsAddressesInHexAndDecimalOfAnyLength) {
    // Short numbers and long ones, which are read in different ways, and
    // what is no number.
    const struct {
        const char* address;
        // Signed 64 bits wide, so 0x7FFFFFFFFFFFFFFF is the largest offset it can hold and
        // 0x8000000000000000 is already one too many. It is empty where the address gives no
        // number.
        std::optional<std::int64_t> offset;
    } cases[] = {
        {"0x3FD8", 0x3FD8},
        {" 16384\t", 16384},
        {"0X1f", 0x1F},
        {"00017", 17},
        {"0xABCDEFABCDEF", 0xABCDEFABCDEF},
        {"0x00000000000000003FD8", 0x3FD8},
        {"000000000000000000016384", 16384},
        {"0x", std::nullopt},
        {"1e3", std::nullopt},
        {"0x3FG8", std::nullopt},
        {"+5", std::nullopt},
        {"", std::nullopt},
        {"--16", std::nullopt},
        {"-0x-20", std::nullopt},
        {"0x8000000000000000", std::nullopt}, // past 64 bits
        {"99999999999999999999", std::nullopt},
    };
    // Leading zeros change neither value nor base: 00017 is 17 and not octal, and twenty hex
    // digits that begin with zeros still give 0x3FD8. It is the value that can be too large, not
    // the length of the text. Blanks around a number are dropped, while a plus sign or an exponent
    // makes it no number.
    for (const auto& [address, offset] : cases) {
        const MapDefinition definition = readXdf(
            xdf::definition(xdf::constant("c", std::string("mmedaddress=\"") + address + "\"")));
        EXPECT_EQ(definition.items.at(0).cells.offset, offset) << address;
    }
}

TEST(XdfReader, KeepsTheCellsOfAnEquationItCannotEvaluate) {
    const MapDefinition definition =
        readXdf(xdf::definition(xdf::constant("c", "mmedaddress=\"0\"", "X*(2")));
    const ItemValues values = readItemValues(definition, definition.items[0], {{7}});
    EXPECT_TRUE(values.values.empty());
    // A broken equation costs only the scaled values; the byte 7 is still given as it is stored.
    EXPECT_EQ(values.stored, std::vector<double>{7});
    // Only the quoted equation is looked for, so that the wording of the parser's complaint can
    // change without failing the test.
    EXPECT_NE(values.unavailableReason.find("equation \"X*(2\""), std::string::npos)
        << values.unavailableReason;
}

TEST(XdfReader, TakesTextThatIsNoUtf8ForWindows1252) {
    // A degree sign as byte 0xB0 and a euro sign as 0x80, no declaration.
    const std::string cp1252 = xdf::definition(xdf::constant("Temp \xB0"
                                                             "C \x80",
                                                             "mmedaddress=\"0\"", "X",
                                                             "<units>\xB0"
                                                             "C</units>"));
    const MapDefinition fromCp1252 = readXdf(cp1252);
    // Byte 0x80 tells Windows-1252 from Latin-1, where it is a control character and not the euro
    // sign; 0xB0 is the degree sign in both.
    EXPECT_EQ(fromCp1252.items[0].title, "Temp \u00B0C \u20AC");
    EXPECT_EQ(fromCp1252.items[0].units, "\u00B0C");

    // The same sign once as UTF-8 and once as a character reference: 176 is 0xB0, and both must
    // give the same text.
    const MapDefinition fromUtf8 = readXdf(xdf::definition(
        xdf::constant("Temp \u00B0C &#176;", "mmedaddress=\"0\"", "X", "<units>\u00B0C</units>")));
    EXPECT_EQ(fromUtf8.items[0].title, "Temp \u00B0C \u00B0");
    EXPECT_EQ(fromUtf8.items[0].units, "\u00B0C");
}

TEST(XdfReader, TellsTheLineAndColumnWhereTheXmlBreaks) {
    // The second text's line ends, attribute values and entities before the
    // break are what parsing rewrites; the place is counted in the text as
    // it was.
    const struct {
        std::string text;
        int line;
        // Line and column count from 1, and the place is the name in the closing tag that does not
        // match. In the first text the third line has two blanks, the byte 0xB0, the title tag, x
        // and then the closing tag's two signs, which makes 13 columns before the name. The byte
        // 0xB0 counts as one column, although it takes two bytes as UTF-8. In the second text each
        // CR LF ends one line, also inside the attribute's value.
        int column;
    } cases[] = {
        {"<XDFFORMAT>\n  <XDFHEADER>\n  \xB0<title>x</XDFHEADER>\n", 3, 14},
        {"<XDFFORMAT>\r\n<a b=\"1\r\n2\" c=\"&amp;\">t&amp;\r\nu</a>\r\n\xB0<b></c>\r\n", 5, 7},
    };
    for (const auto& [text, line, column] : cases) {
        try {
            readXdf(text);
            ADD_FAILURE() << "no error: " << text;
        } catch (const XdfError& error) {
            EXPECT_EQ(error.line(), line) << text;
            EXPECT_EQ(error.column(), column) << text;
            const std::string place =
                "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
            // rfind from position 0 can match only at the very start, so this checks that the
            // message begins with the place.
            EXPECT_EQ(std::string(error.what()).rfind(place, 0), 0u) << error.what();
        }
    }
    // Well-formed XML with another root element and an empty text are refused with the same
    // exception as broken XML.
    EXPECT_THROW(readXdf("<other/>"), XdfError);
    EXPECT_THROW(readXdf(""), XdfError);
}

TEST(XdfReaderOnRealFiles, ReadsTheGearboxControllersValues) {
    // The macro declares xdfPathFolder besides xdfPath; the two binaries are found through that
    // folder.
    REAL_FIRMWARE_OR_SKIP(xdfPath, "gearbox/GS20.xdf");
    const MapDefinition definition = readXdfFile(xdfPath.string());
    const auto base = realfirmware::readBytes(*xdfPathFolder / "gearbox/GS20-base.bin");
    const auto mod2 = realfirmware::readBytes(*xdfPathFolder / "gearbox/GS20-mod2.bin");
    // The definition holds no values of its own, so one serves both binaries, and 80 against 30
    // comes from the bytes alone. The same holds for the flag below, which is 0 in one file and 1
    // in the other.
    const MapItem& speed = itemTitled(definition, "TCC: Condition1 Vehicle Speed threshold");
    EXPECT_EQ(readItemValues(definition, speed, base).values, std::vector<double>{80});
    EXPECT_EQ(readItemValues(definition, speed, mod2).values, std::vector<double>{30});
    const MapItem& gear = itemTitled(definition, "KOMBI: Show gear in \"S\"");
    EXPECT_EQ(readItemValues(definition, gear, base).values, std::vector<double>{0});
    EXPECT_EQ(readItemValues(definition, gear, mod2).values, std::vector<double>{1});
}

TEST(XdfReaderOnRealFiles, PlacesEveryItemOfTheMe7Definition) {
    REAL_FIRMWARE_OR_SKIP(xdfPath, "me7/8D0907551M.xdf");
    const MapDefinition definition = readXdfFile(xdfPath.string());
    EXPECT_EQ(definition.title, "8D0907551M");
    EXPECT_EQ(definition.items.size(), 476u);
    // The length of 1 MiB stands in for the binary, which is not read here; an item that reached
    // past it would fail under its title.
    for (const MapItem& item : definition.items)
        EXPECT_TRUE(placeItem(item, 1024 * 1024).placed()) << item.title;
    const MapItem& kfzw = itemTitled(definition, "KFZW");
    EXPECT_EQ(kfzw.categories, std::vector<std::string>{"Timing"});
    EXPECT_EQ(kfzw.units, "grad KW");
}

TEST(XdfReader, ReadsEveryItemOfADefinitionOfSeveralMegabytes) {
    // Each item's texts are its own, so that an item far into the text
    // that took another's, or text that is gone, shows.
    constexpr int count = 8000;
    // The degree sign comes in as bytes, because it is the only text outside ASCII: the two
    // definitions differ in nothing but its encoding.
    const auto definitionWith = [](const std::string& degree) {
        std::string items;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            items += "<XDFTABLE uniqueid=\"" + n + "\"><title>Map " + n + degree +
                     "</title><description>Row &amp; column " + n +
                     "</description><CATEGORYMEM index=\"0\" category=\"" +
                     std::to_string(i % 2 + 1) + "\" />" +
                     xdf::axis("x", "<indexcount>2</indexcount><LABEL index=\"0\" value=\"a" + n +
                                        "\" /><LABEL index=\"1\" value=\"b" + n + "\" />") +
                     xdf::axis("z", "<EMBEDDEDDATA mmedaddress=\"" + n +
                                        "\" mmedcolcount=\"2\" /><units>u" + n +
                                        "</units><MATH equation=\"X*" + n + "\"/>") +
                     "</XDFTABLE>\n";
        }
        return xdf::definition(items, "<CATEGORY index=\"0x0\" name=\"Fuel\" />"
                                      "<CATEGORY index=\"0x1\" name=\"Timing\" />");
    };
    const std::string utf8 = definitionWith("\u00B0");
    const std::string cp1252 = definitionWith("\xB0");
    // Makes sure the text is as long as the test's name says, more than 250 bytes an item on
    // average; a shorter one could pass without reaching far into a large text.
    ASSERT_GT(utf8.size(), 2'000'000u);
    const TempFolder folder;
    const struct {
        const char* how;
        // These functions refer to the texts and the folder above, which must therefore outlive
        // them. A file is written only when its reading is called.
        std::function<MapDefinition()> read;
    } readings[] = {
        {"UTF-8 in memory", [&] { return readXdf(utf8); }},
        {"UTF-8 file", [&] { return readXdfFile(folder.write("utf8.xdf", utf8)); }},
        {"Windows-1252 in memory", [&] { return readXdf(cp1252); }},
        {"Windows-1252 file", [&] { return readXdfFile(folder.write("cp1252.xdf", cp1252)); }},
    };
    for (const auto& [how, read] : readings) {
        const MapDefinition definition = read();
        ASSERT_EQ(definition.items.size(), static_cast<std::size_t>(count)) << how;
        // ASSERT ends the test at the first wrong item; if the texts had shifted, EXPECT would
        // report thousands of them.
        for (int i = 0; i < count; ++i) {
            const MapItem& item = definition.items[i];
            const std::string n = std::to_string(i);
            // The title must be the same UTF-8 in all readings, so the single byte 0xB0 has grown
            // to two here.
            ASSERT_EQ(item.title, "Map " + n + "\u00B0") << how;
            // The entity in the text is longer than the & it stands for, so a description has
            // another length than its source.
            ASSERT_EQ(item.description, "Row & column " + n) << how;
            // Even items were given category 1, which is index 0x0, and odd ones category 2, which
            // is index 0x1.
            ASSERT_EQ(item.categories, std::vector<std::string>{i % 2 ? "Timing" : "Fuel"}) << how;
            ASSERT_EQ(item.x().labels, (std::vector<std::string>{"a" + n, "b" + n})) << how;
            ASSERT_EQ(item.units, "u" + n) << how;
            ASSERT_EQ(item.equation, "X*" + n) << how;
            ASSERT_EQ(item.cells.offset, i) << how;
            ASSERT_EQ(item.uniqueId, static_cast<std::uint32_t>(i)) << how;
        }
    }
}
