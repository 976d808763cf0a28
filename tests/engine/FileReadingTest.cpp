// One reading of a file for its identifications, its numbers and its ME7
// checksums: each byte read once, and everything found as the separate
// readings find it.

#include "engine/FileReading.h"
#include "Me7ImageBuilder.h"
#include "MemoryFile.h"
#include "RealFirmware.h"
#include "engine/HeldFile.h"
#include "engine/IoError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace kvarnol;

namespace {

constexpr std::size_t block = 256 * 1024;

// Each match as "TYPE POSITION TEXT".
std::vector<std::string> lines(const std::vector<TypeMatches>& found) {
    std::vector<std::string> lines;
    for (const TypeMatches& ofType : found)
        for (const Match& match : ofType.matches)
            lines.push_back(std::string(ofType.type.id) + " " +
                            std::to_string(match.markerPosition) + " " + match.text);
    return lines;
}

// Everything a check reports, as text.
std::string summary(const Me7ChecksumReport& report) {
    std::ostringstream text;
    text << report.kindsFound.size() << " kinds, " << report.checked << " checked";
    for (const Me7ChecksumFailure& failure : report.failures)
        text << "; " << me7ChecksumKindId(failure.kind) << " " << static_cast<int>(failure.fault)
             << " " << failure.range.first << "-" << failure.range.last << " "
             << failure.stored.value_or(0) << " " << failure.computed.value_or(0);
    return text.str();
}

// A built ME7 image of `flashSize` bytes with an identification whose
// window lies astride the first block boundary, and the hardware and
// software numbers astride the second one.
std::string imageWithIdentification(std::int64_t flashSize) {
    const auto built = me7test::buildMe7Image({.flashSize = flashSize});
    std::string bytes(built.begin(), built.end());
    bytes.replace(block - 20, 12, " ME7 A1/B2 \x01");
    bytes.replace(2 * block - 12, 22,
                  "\x01"
                  "02612074361037362287"
                  "\x01");
    return bytes;
}

void expectAsTheSeparateReadings(const std::string& bytes, const FileReading& read) {
    MemoryFile file(bytes);
    const ScanResult alone = scanFileWithNumbers(file, file.size(), typesInRetryOrder);
    EXPECT_EQ(lines(read.found.matches), lines(alone.matches));
    EXPECT_EQ(read.found.numbers, alone.numbers);
    const std::span image(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const bool checkable = HeldFile::holds(file.size());
    EXPECT_EQ(summary(read.checksums),
              summary(checkable ? checkMe7Image(image) : Me7ChecksumReport{}));
}

TEST(FileReading, AnImageIsReadOnceForItsIdentificationsNumbersAndChecksums) {
    for (const std::int64_t flashSize : {512 * 1024, 1024 * 1024}) {
        SCOPED_TRACE(flashSize);
        const std::string bytes = imageWithIdentification(flashSize);
        CountingFile file(bytes);

        const FileReading read = scanAndCheckFile(file, file.size(), typesInRetryOrder);

        EXPECT_EQ(file.byteNotReadOnce(), "");
        EXPECT_TRUE(read.checksums.wasChecked());
        EXPECT_EQ(read.found.numbers.software, "1037362287");
        const auto found = lines(read.found.matches);
        const std::string astride = "me7 " + std::to_string(block - 18) + " ";
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& line) {
            return line.starts_with(astride);
        }));
        expectAsTheSeparateReadings(bytes, read);
    }
}

TEST(FileReading, AFileLargerThanAnyImageIsScannedAndNotChecked) {
    std::string bytes = imageWithIdentification(1024 * 1024) + "\x01";
    MemoryFile file(bytes);

    const FileReading read = scanAndCheckFile(file, file.size(), typesInRetryOrder);

    EXPECT_FALSE(read.checksums.wasChecked());
    expectAsTheSeparateReadings(bytes, read);
}

// The check needs every byte: a file cut short fails also where the scan
// would have ended before the cut (an EDC file's type stops at its first
// match, its numbers are settled).
TEST(FileReading, AFileFoundShorterThanItWasIsAnError) {
    std::string bytes = imageWithIdentification(1024 * 1024);
    bytes.replace(100, 3, "EDC");
    for (const std::size_t readable : {bytes.size() - 1, block + 10, std::size_t{50}}) {
        SCOPED_TRACE(readable);
        MemoryFile file(bytes);
        file.readable = readable;
        EXPECT_THROW(scanAndCheckFile(file, file.size(), std::span(&controlUnitTypes[0], 1)),
                     IoError);
    }
}

TEST(FileReading, ARealImageGivesItsIdentificationNumbersAndTheCheckOfItsBytes) {
    REAL_FIRMWARE_OR_SKIP(path, "me7/8D0907551M-0002.bin");
    const auto image = realfirmware::readBytes(path);
    const std::string bytes(image.begin(), image.end());
    CountingFile file(bytes);

    const FileReading read = scanAndCheckFile(file, file.size(), typesInRetryOrder);

    EXPECT_EQ(file.byteNotReadOnce(), "");
    const TypeMatches* first = firstTypeThatYields(read.found.matches);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type.id, "me7");
    EXPECT_EQ(first->matches.at(0).text, "240/1/ME7.1/5/6005.01//22/DC2/011200//");
    EXPECT_EQ(read.found.numbers.hardware, "0261207143");
    EXPECT_EQ(read.found.numbers.software, "1037360857");
    EXPECT_EQ(read.found.numbers.part, "8D0907551M");
    EXPECT_TRUE(read.checksums.wasChecked());
    expectAsTheSeparateReadings(bytes, read);
}

} // namespace
