/*
 * Checks which firmware numbers the scan finds in a file, and at which bytes. Small builders lay
 * number texts into runs of 0xFF, numbersOf and placesOf scan the result from memory, and the
 * outcome is compared as a whole, so a field that should have stayed empty fails a case just as a
 * wrong one does. Tables cover the accepted forms and their look-alikes; further tests move the
 * same texts across the reader's 256 KiB buffer end. The last tests read real images through the
 * file layer. Expected values are built once as shared constants and combined with withBlock.
 */
#include "MemoryFile.h"
#include "RealFirmware.h"
#include "engine/FileLayer.h"
#include "engine/FileReading.h"
#include "engine/Scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace kvarnol {
// GoogleTest finds PrintTo by the namespace of its argument, so both overloads have to stand in
// kvarnol and not in the unnamed namespace below. An absent number prints as "(none)".
void PrintTo(const FirmwareNumbers& numbers, std::ostream* out) {
    for (const FirmwareNumberField& field : firmwareNumberFields)
        *out << field.id << "=" << (numbers.*field.value).value_or("(none)") << " ";
}
// Unlike the numbers, places that are not set are left out, so a failed comparison against an
// empty expectation prints nothing for that side.
void PrintTo(const FirmwareNumberPlaces& places, std::ostream* out) {
    for (const FirmwareNumberField& field : firmwareNumberFields)
        if (const auto& place = places.*field.place)
            *out << field.id << "=" << place->first << "-" << place->last << " ";
}
} // namespace kvarnol

namespace {

using kvarnol::FirmwareNumbers;

// The byte 0xFF is neither a digit nor a letter, so a number beside it counts as standing on its
// own; a letter or digit there would turn many of the forms into look-alikes.
std::string filler(std::size_t count) {
    return std::string(count, '\xFF');
}

FirmwareNumbers numbersOf(const std::string& bytes) {
    MemoryFile file(bytes);
    return kvarnol::scanFileWithNumbers(file, file.size(), kvarnol::controlUnitTypes).numbers;
}

kvarnol::FirmwareNumberPlaces placesOf(const std::string& bytes) {
    MemoryFile file(bytes);
    return kvarnol::scanFileWithNumbers(file, file.size(), kvarnol::controlUnitTypes).numberPlaces;
}

// Hardware and software number side by side, ten digits each, with both ends inclusive: pairAt(51)
// gives 51-60 and 61-70.
kvarnol::FirmwareNumberPlaces pairAt(std::int64_t first) {
    kvarnol::FirmwareNumberPlaces places;
    places.hardware = {{first, first + 9}};
    places.software = {{first + 10, first + 19}};
    return places;
}

// The fields of an ME7 block whose part number begins at `first`: each
// padded to its width.
kvarnol::FirmwareNumberPlaces withMe7BlockAt(kvarnol::FirmwareNumberPlaces places,
                                             std::int64_t first) {
    // The widths 12, 20 and 4 make 36 bytes. The places cover the whole fields with their padding,
    // though the numbers themselves are compared without it: from 79 on, the part is 79-90, the
    // component 91-110 and the version 111-114.
    places.part = {{first, first + 11}};
    places.component = {{first + 12, first + 31}};
    places.version = {{first + 32, first + 35}};
    return places;
}

// The name only appears in failure messages, so it may hold blanks, unlike the names of the
// parameterized cases.
struct PlacesCase {
    const char* name;
    std::string bytes;
    kvarnol::FirmwareNumberPlaces expected;
};

// The carmaker's block: part number and component text padded with blanks
// to their fields of 12 and 20 characters, then the version.
std::string numberBlock(std::string part, std::string component, const std::string& version) {
    // resize also cuts a text longer than its field, so a part of 13 characters can't be built
    // here; the look-alike table writes that one out by hand.
    part.resize(12, ' ');
    component.resize(20, ' ');
    return part + component + version;
}

// 11 characters and 1 blank, 11 characters and 9 blanks, then 4 digits: 36 bytes. Cases that cut
// it to 35 therefore lose just the last digit of the version.
const std::string block = "06A906032HJ 1.8L R4/5VT         0002";

// Part, component and version stay empty, so a case expecting this value also demands that no
// block was read.
FirmwareNumbers hardwareAndSoftware(const char* hardware, const char* software) {
    FirmwareNumbers numbers;
    numbers.hardware = hardware;
    numbers.software = software;
    return numbers;
}

FirmwareNumbers blockNumbers(const char* part, const char* component, const char* version) {
    FirmwareNumbers numbers;
    numbers.part = part;
    numbers.component = component;
    numbers.version = version;
    return numbers;
}

// Keeps hardware and software of the first argument and takes the other three fields from the
// second, whatever either held before. withBlock(me7, other) is thus the pair of me7 with the
// block of other, even where other carries a pair too.
FirmwareNumbers withBlock(FirmwareNumbers numbers, const FirmwareNumbers& block) {
    numbers.part = block.part;
    numbers.component = block.component;
    numbers.version = block.version;
    return numbers;
}

// The name becomes part of the test's name in the table, where GoogleTest accepts only letters,
// digits and underscores.
struct Case {
    const char* name;
    std::string bytes;
    FirmwareNumbers expected;
};

// The table's instances run under the prefix "Table/", which keeps them apart from the plain tests
// further down that use the same suite name.
class NumbersOfAnImage : public testing::TestWithParam<Case> {};

TEST_P(NumbersOfAnImage, AreFoundAsTheFileHoldsThem) {
    EXPECT_EQ(numbersOf(GetParam().bytes), GetParam().expected);
}

const FirmwareNumbers none;
const FirmwareNumbers me7 = hardwareAndSoftware("0261207436", "1037362287");
const FirmwareNumbers me7Block = blockNumbers("06A906032HJ", "1.8L R4/5VT", "0002");

// EDC17 keeps its software number followed by the calibration name, and no
// hardware number.
const std::string softwareWithCalibration = "1037530725P785E82A";
// The calibration name P785E82A after the ten digits is needed to recognise this form but is no
// part of the number.
FirmwareNumbers edc17Software() {
    FirmwareNumbers numbers;
    numbers.software = "1037530725";
    return numbers;
}

// MED17's block: the hardware part number, the data set, the software part
// number padded to 13 characters, a number, again the software part number
// with its version, the system, the engine and the engine code, each in a
// field of its own.
const std::string me17Block = "07K907309F  EV_ECM25TFS0118S0907404L   001002 "
                              "8S0907404L   0001 MED 17.1.62          R5 2.5l TFSI         DNWA";
// The part comes from the second copy of the software part number, the one followed by the
// version, and not from 07K907309F at the start of the block.
const FirmwareNumbers me17Numbers = blockNumbers("8S0907404L", "R5 2.5l TFSI", "0001");

// Each accepted form has look-alikes that differ by little and must give nothing. A pair may run
// on into one or two digits before a dot, so 026120788110373686044.1.3 yields 0261207881 and
// 1037368604, while three digits before the dot, or one digit with no dot after it, reject it.
// Adjacent pairs win over lone numbers wherever those stand; without a pair the first lone number
// of each kind counts, and of two pairs or two blocks the first.
INSTANTIATE_TEST_SUITE_P(
    Table, NumbersOfAnImage,
    testing::Values(
        Case{"SideBySide", filler(50) + "02612074361037362287" + filler(50), me7},
        Case{"Apart", filler(50) + "0261207436" + filler(300) + "1037362287" + filler(9), me7},
        Case{"DieselAndOtherSoftware", " 0281011234 EDC15C6 1039353311 ",
             hardwareAndSoftware("0281011234", "1039353311")},
        Case{"AtTheFilesStartAndEnd", "0261207436" + filler(100) + "1037362287", me7},
        Case{"BlockAtTheFilesStartAndEnd", block, me7Block},
        Case{"CutByTheEnd", filler(10) + "026120743", none},
        Case{"BlockCutByTheEnd", filler(10) + block.substr(0, block.size() - 1), none},
        Case{"PaddedBlock", filler(8) + block + filler(8), me7Block},
        Case{"UnpaddedFields", ";8E0909518AKX2.8l V6/30V QUATTRO.0010;",
             blockNumbers("8E0909518AKX", "2.8l V6/30V QUATTRO.", "0010")},
        Case{"PartOfNineDigits", "_" + numberBlock("038906019LJ", "R4 1,9L EDC  SG", "1234") + "\n",
             blockNumbers("038906019LJ", "R4 1,9L EDC  SG", "1234")},
        Case{"LookAlikeDigitRuns",
             " 12345678901234567890 1234567890AB 0261207436AB X1037362287 "
             "026120743610373622870 02612074369999999999 902612074361 ",
             none},
        Case{"LookAlikeBlocks",
             ";" + block + "1;" + block.substr(0, 35) + ";" +
                 numberBlock("06A90603HJ", "1.8L R4/5VT", "0002") + ";x" + block + ";" +
                 numberBlock("06A906032HJ", "", "0002") + ";" +
                 numberBlock("06A906032H1J", "1.8L R4/5VT", "0002") + ";",
             none},
        Case{"PairWinsOverLoneNumbersBeforeIt",
             "0261200001 1037000001 " + filler(90) + "02612074361037362287;", me7},
        Case{"FirstOfTwoPairsAndTwoBlocks",
             "02612074361037362287 " + block + " 02612099991037399999 " +
                 numberBlock("8E0909518AK", "2.8l V6 5V", "0010"),
             withBlock(me7, me7Block)},
        Case{"PairRunningOnIntoText", filler(9) + "026120788110373686044.1.3" + filler(9),
             hardwareAndSoftware("0261207881", "1037368604")},
        Case{"PairFollowedByWordsAndVersions", ";02612074361037362287ME7.1;02612099991037399999 ;",
             me7},
        Case{"PairWithTwoDigitsIntoText", "_0261207436103736228710.2_", me7},
        Case{"LookAlikePairsRunningOn",
             " 02612074361037362287123.4 02612074361037362287123A 026120743610373622871\x01 "
             "x02612074361037362287A.1 ",
             none},
        Case{"SoftwareWithItsCalibrationName",
             filler(9) + '\0' + softwareWithCalibration + "\x02" + filler(9), edc17Software()},
        Case{"LookAlikeCalibrationNames",
             " 9" + softwareWithCalibration +
                 " 1037530725p785e82a 1037530725PABCD "
                 "1037530725P78 1037530725P785E82A12345 x" +
                 softwareWithCalibration + " 0261207436P785E82A ",
             none},
        Case{"OtherMakersPart", ";" + numberBlock("006410010A0", "Spyker V8 MY05", "0000") + ";",
             blockNumbers("006410010A0", "Spyker V8 MY05", "0000")},
        Case{"OtherMakersPartFillingItsField",
             numberBlock("99661860400X", "911 Carrera 3.6", "0001"),
             blockNumbers("99661860400X", "911 Carrera 3.6", "0001")},
        Case{"VersionOfALetterAndDigits", numberBlock("06A906032CL", "1.8l 5V 110kW TLEV", "V003"),
             blockNumbers("06A906032CL", "1.8l 5V 110kW TLEV", "V003")},
        Case{"Med17Block", filler(9) + me17Block + " DNWA DNWA" + filler(9), me17Numbers},
        Case{"LookAlikeBlocksOfTheNewForms",
             ";" + numberBlock("06A906032HJ", "1.8L R4/5VT", "404L") + ";" +
                 numberBlock("06A906032HJ", "1.8L R4/5VT", "v003") + ";x" +
                 numberBlock("006410010A0", "Spyker V8 MY05", "0000") + ";" +
                 numberBlock("006410010a0", "Spyker V8 MY05", "0000") + ";" +
                 numberBlock("00641001", "Spyker V8 MY05", "0000") + ";" +
                 numberBlock("006410010A0B", "Spyker V8 MY05", "V03A") + ";" +
                 "1234567890123Spyker V8 MY05      0000;" + me17Block + "X;" +
                 me17Block.substr(0, 60) + "dNWA;" + me17Block.substr(0, 62) + "  ;",
             none},
        Case{"FirstLoneNumbersWithoutAPair", " 0261200001 ; 1037000001 ; 0261207436 ; 1037362287 ",
             hardwareAndSoftware("0261200001", "1037000001")},
        Case{"None", filler(500) + "ME7.5 " + std::string(100, '7'), none}),
    [](const auto& info) { return std::string(info.param.name); });

// The reading goes through the scan's buffer of 256 KiB: numbers that lie
// across its end are read as those inside it.
TEST(NumbersOfAnImage, AcrossTheReadersBlocks) {
    // The four starts put the buffer end between hardware and software number, right after the
    // pair, five bytes into the block that begins 30 bytes later, and after the pair's first
    // digit.
    for (const std::size_t at : {262144 - 10, 262144 - 20, 262144 - 35, 262144 - 1}) {
        std::string bytes = filler(600000);
        bytes.replace(at, 20, "02612074361037362287");
        bytes.replace(at + 30, block.size(), block);
        EXPECT_EQ(numbersOf(bytes), withBlock(me7, me7Block)) << at;
        // Offsets in the string count from 0 and places from 1. The block lies 30 bytes after the
        // pair's start in both countings.
        const auto first = static_cast<std::int64_t>(at) + 1;
        EXPECT_EQ(placesOf(bytes), withMe7BlockAt(pairAt(first), first + 30)) << at;
    }
}

// Places are 1-based, as every position of the engine.
TEST(NumberPlaces, AreTheFieldsOfTheNumbersThatCount) {
    // 50 bytes of filler put the hardware number at 51-60; 300 more after it put the software
    // number at 361-370.
    kvarnol::FirmwareNumberPlaces apart;
    apart.hardware = {{51, 60}};
    apart.software = {{361, 370}};
    // Nine bytes of filler and a zero byte come first, so the digits are at 11-20. The calibration
    // name behind them is not part of the place.
    kvarnol::FirmwareNumberPlaces calibrated;
    calibrated.software = {{11, 20}};
    // The search text includes the version, which skips the first copy of the part number,
    // followed by 001002. The match is at offset 46; nine bytes of filler and the count from 1
    // make it 56. The part is then 56-68, 13 wide where the ME7 block has 12, the version 69-72
    // and the engine 95-114.
    const auto med17Part = static_cast<std::int64_t>(me17Block.find("8S0907404L   0001")) + 10;
    kvarnol::FirmwareNumberPlaces med17;
    med17.part = {{med17Part, med17Part + 12}};
    med17.version = {{med17Part + 13, med17Part + 16}};
    med17.component = {{med17Part + 39, med17Part + 58}}; // the engine, after the system
    const std::vector<PlacesCase> cases{
        {"pair and block", filler(50) + "02612074361037362287" + filler(8) + block,
         withMe7BlockAt(pairAt(51), 79)},
        {"lone numbers", filler(50) + "0261207436" + filler(300) + "1037362287", apart},
        {"pair after lone numbers", "0261200001 1037000001 " + filler(90) + "02612074361037362287;",
         pairAt(113)},
        {"software with its calibration name", filler(9) + '\0' + softwareWithCalibration,
         calibrated},
        {"MED17 block", filler(9) + me17Block + " ", med17},
        {"none", filler(500), {}},
    };
    for (const PlacesCase& c : cases)
        EXPECT_EQ(placesOf(c.bytes), c.expected) << c.name;
}

// The forms that run on into text, and the longest block, cut by the end
// of the buffer at each of their bytes.
TEST(NumbersOfAnImage, OfEveryFormAcrossTheReadersBlocks) {
    const std::vector<Case> cases{
        {"pair running on", "026120788110373686044.1.3;",
         hardwareAndSoftware("0261207881", "1037368604")},
        {"software and calibration", softwareWithCalibration + "\x02", edc17Software()},
        {"other maker's block", numberBlock("006410010A0", "Spyker V8 MY05", "V003") + ";",
         blockNumbers("006410010A0", "Spyker V8 MY05", "V003")},
        {"MED17 block", me17Block + " ", me17Numbers},
    };
    // The same 256 KiB as in the test above; the loops depend on it matching the reader's buffer,
    // since otherwise no text would be cut.
    const std::size_t bufferEnd = 262144;
    for (const Case& c : cases) {
        // The cut runs from 1 to one less than the length, so at least one byte lies on each side
        // of the buffer end.
        for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
            std::string bytes = filler(300000);
            bytes.replace(bufferEnd - cut, c.bytes.size(), c.bytes);
            EXPECT_EQ(numbersOf(bytes), c.expected) << c.name << ", cut after " << cut;
        }
    }
}

// Once a pair and a block are found, later blocks of the reader are not
// read for numbers; until then they are.
TEST(NumbersOfAnImage, LaterBlocksCountUntilThePairAndTheBlockAreFound) {
    const std::string otherPair = "02612099991037399999";
    const std::string otherBlock = numberBlock("8E0909518AK", "2.8l V6 5V", "0010");
    // Expected when nothing in the first buffer counts: every field comes from the texts at offset
    // 400000.
    const FirmwareNumbers other = withBlock(hardwareAndSoftware("0261209999", "1037399999"),
                                            blockNumbers("8E0909518AK", "2.8l V6 5V", "0010"));
    struct Case {
        const char* name;
        std::string first;
        FirmwareNumbers expected;
    };
    // Pair and block are settled independently. With the pair alone in the first buffer, its
    // hardware and software stay and only the block is taken from the later one.
    const std::vector<Case> cases{
        {"both in the first block", "02612074361037362287 " + block, withBlock(me7, me7Block)},
        {"the pair alone", "02612074361037362287", withBlock(me7, other)},
        {"the block alone", block, withBlock(other, me7Block)},
        {"neither", "", other},
    };
    for (const Case& c : cases) {
        // Offset 100 lies in the first buffer of 262144 bytes and 400000 in the second. An empty
        // first text replaces nothing.
        std::string bytes = filler(600000);
        bytes.replace(100, c.first.size(), c.first);
        // The length replaced equals the length inserted, 20 + 1 + 36 = 57 bytes, so the file
        // keeps its size.
        bytes.replace(400000, otherPair.size() + 1 + otherBlock.size(),
                      otherPair + " " + otherBlock);
        EXPECT_EQ(numbersOf(bytes), c.expected) << c.name;
    }
}

TEST(NumbersOfAnImage, ComeWithTheIdentificationsOfTheSameReading) {
    const std::string bytes = filler(20) + "0281011234 EDC15C6 1037353311" + filler(100);
    MemoryFile file(bytes);
    const kvarnol::ScanResult result =
        kvarnol::scanFileWithNumbers(file, file.size(), kvarnol::controlUnitTypes);
    EXPECT_EQ(result.numbers, hardwareAndSoftware("0281011234", "1037353311"));
    // The result has one entry for each type asked for, even if that type matched nothing. The
    // assertion stops the test before the index below could run past the end.
    ASSERT_EQ(result.matches.size(), kvarnol::controlUnitTypes.size());
    EXPECT_EQ(result.matches[0].matches.size(), 1u); // "EDC"
}

// Bosch EDC stops at its first match; the numbers are read on to the end.
TEST(NumbersOfAnImage, AreReadOnAfterEveryTypeHasStopped) {
    // The hardware number starts at offset 300043, beyond the first buffer, so a scan that ended
    // with its last type would miss it.
    const std::string bytes = filler(40) + "EDC" + filler(300000) + "0261207436";
    MemoryFile file(bytes);
    const auto& edc = kvarnol::controlUnitTypes[0];
    EXPECT_EQ(kvarnol::scanFileWithNumbers(file, file.size(), {&edc, 1}).numbers.hardware,
              "0261207436");
}

TEST(NumbersOfAnImage, AFileThatShrinksWhileReadIsAnError) {
    MemoryFile file(filler(300000) + "0261207436");
    file.readable = 1000;
    // With an empty list of types there is nothing to identify, so the error has to come from
    // reading on for the numbers alone.
    EXPECT_THROW(kvarnol::scanFileWithNumbers(file, file.size(), {}), kvarnol::IoError);
}

// A size of zero is an ordinary result with every field empty, not a read error.
TEST(NumbersOfAnImage, AnEmptyFileHasNone) {
    EXPECT_TRUE(numbersOf("").empty());
}

// Real images, read through the file layer as the program reads them: a
// case names one image or a folder whose images all give the same numbers.
struct RealCase {
    // A path below the folder of real images; the table also derives the test's name from it.
    const char* images;
    FirmwareNumbers expected;
};

class NumbersOfARealImage : public testing::TestWithParam<RealCase> {};

std::vector<std::filesystem::path> imagesAt(const std::filesystem::path& path) {
    // A path that is not a folder is handed back unchecked, so a missing file shows up when it is
    // opened.
    if (!std::filesystem::is_directory(path))
        return {path};
    std::vector<std::filesystem::path> images;
    // Only the folder itself is listed, not its subfolders, and files with other extensions are
    // passed over.
    for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.path().extension() == ".bin")
            images.push_back(entry.path());
    // The iterator's order is unspecified; sorting makes failures appear in the same order on
    // every run.
    std::sort(images.begin(), images.end());
    return images;
}

TEST_P(NumbersOfARealImage, AreTheOnesItCarries) {
    REAL_FIRMWARE_OR_SKIP(path, GetParam().images);
    const auto images = imagesAt(path);
    // Without this an empty folder would pass, as the loop below would compare nothing.
    ASSERT_FALSE(images.empty()) << path;
    for (const auto& image : images) {
        kvarnol::SystemFileSystem files;
        const auto file = files.openForReading(image.string());
        const FirmwareNumbers found =
            kvarnol::scanFileWithNumbers(*file, file->size(), kvarnol::controlUnitTypes).numbers;
        EXPECT_EQ(found, GetParam().expected) << image;
    }
}

// The hardware number at offset 99328 from 0, the software number right
// after it, and the block at 69869.
TEST(NumberPlaces, OfARealImageAreWhereItKeepsItsNumbers) {
    REAL_FIRMWARE_OR_SKIP(path, "me7/8D0907551M-0002.bin");
    kvarnol::SystemFileSystem files;
    const auto file = files.openForReading(path.string());
    // Goes through scanAndCheckFile, so the places are also covered for the reading that computes
    // checksums. The hardware number is expected at 99329-99338, the software number at
    // 99339-99348, and the block from 69870 to 69905.
    EXPECT_EQ(kvarnol::scanAndCheckFile(*file, file->size(), kvarnol::controlUnitTypes)
                  .found.numberPlaces,
              withMe7BlockAt(pairAt(99328 + 1), 69869 + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumbersOfARealImage,
    testing::Values(RealCase{"me7", withBlock(hardwareAndSoftware("0261207143", "1037360857"),
                                              blockNumbers("8D0907551M", "2.7l V6/5VT", "0002"))},
                    RealCase{"edc17/EDC17CP42.bin", edc17Software()},
                    RealCase{"med17/8S0907404L-0001.bin", me17Numbers},
                    // A gearbox controller: none of these numbers, and nothing read as one.
                    RealCase{"gearbox", none}),
    [](const auto& info) {
        // Test names may not hold slashes, dots or hyphens, so they are dropped:
        // edc17/EDC17CP42.bin becomes edc17EDC17CP42bin. Two paths that differ only in such
        // characters would give the same name, which GoogleTest refuses.
        std::string name = info.param.images;
        name.erase(
            std::remove_if(name.begin(), name.end(),
                           [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
            name.end());
        return name;
    });

} // namespace
