// The check of ME7 checksums on images built from the layout
// (tests/support/Me7ImageBuilder), each failure held to a plain reference
// computation over the changed image.

#include "Me7Checksums.h"
#include "Me7Image.h"
#include "Me7ImageBuilder.h"
#include "RealFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace kvarnol;
using me7test::Me7ImageOptions;
using me7test::Me7Layout;
using me7test::Range;

namespace {

using Kind = Me7ChecksumKind;
using Bytes = std::vector<std::uint8_t>;
using Value = std::optional<std::uint32_t>;

constexpr std::int64_t kib = 1024;

Me7ChecksumReport check(const Bytes& image) {
    return checkMe7Image(image);
}

const Me7ChecksumFailure* failureOver(const Me7ChecksumReport& report, Kind kind, Range range) {
    const auto found = std::find_if(
        report.failures.begin(), report.failures.end(), [&](const Me7ChecksumFailure& failure) {
            return failure.kind == kind && failure.first == range.first + 1 &&
                   failure.last == range.last + 1;
        });
    return found == report.failures.end() ? nullptr : &*found;
}

std::uint32_t firstPlusLastWord(const Bytes& image, Range range) {
    return me7test::wordSum(image, {range.first, range.first + 1}) +
           me7test::wordSum(image, {range.last - 1, range.last});
}

Range envelope(const std::vector<Range>& ranges) {
    return {ranges.front().first, ranges.back().last};
}

ByteRange ofOffsets(const Range& range) {
    return ByteRange::fromOffsets(range.first, range.last);
}

// The word sum of a range at every start and end around the registers'
// widths and the image's chunks, against the plain sum.
TEST(Me7Checksums, WordSumsOfEveryStartAndLength) {
    std::mt19937 random(11);
    Bytes bytes(4096);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    const me7::Me7Image image(bytes);
    for (std::int64_t first = 0; first < 24; first += 2)
        for (std::int64_t size = 2; size < 80; size += 2) {
            const Range range{first, first + size - 1};
            EXPECT_EQ(image.wordSum(ofOffsets(range)), me7test::wordSum(bytes, range))
                << first << "+" << size;
        }
    // Long ranges add up the sums of the image's chunks of 1 KiB, their
    // ragged ends on their own.
    Bytes large(64 * kib);
    for (auto& byte : large)
        byte = static_cast<std::uint8_t>(random());
    const me7::Me7Image largeImage(large);
    for (const std::int64_t first : {0L, 2L, 1022L, 1024L, 3000L})
        for (const std::int64_t last : {2047L, 2049L, 4095L, 40000L, 64 * kib - 1}) {
            if (last < first)
                continue;
            const Range range{first, last};
            EXPECT_EQ(largeImage.wordSum(ofOffsets(range)), me7test::wordSum(large, range))
                << first << "-" << last;
        }
    const Bytes erased(1024 * kib, 0xFF);
    const Range whole{0, 1024 * kib - 1};
    EXPECT_EQ(me7::Me7Image(erased).wordSum(ofOffsets(whole)), me7test::wordSum(erased, whole));
}

TEST(Me7Checksums, ValidImagesAreValidInEveryKindTheyCarry) {
    struct Case {
        const char* name;
        Me7ImageOptions options;
        std::vector<Kind> kinds;
    };
    const std::vector<Kind> allKinds{Kind::Boot, Kind::MainProgram, Kind::Multipoint,
                                     Kind::MainDataChecksum, Kind::MainDataCrc};
    const Case cases[] = {
        {"1 MiB", {}, allKinds},
        {"512 KiB", {.flashSize = 512 * kib}, allKinds},
        {"data CRCs alone",
         {.dataSum = false},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataCrc}},
        {"data sum alone",
         {.dataCrcs = false},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataChecksum}},
        {"data ranges in the code that checks them", {.dataRangesInCode = true}, allKinds},
        {"512 KiB, data CRCs alone, ranges in code",
         {.flashSize = 512 * kib, .dataSum = false, .dataRangesInCode = true},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataCrc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Me7Layout layout = me7test::me7Layout(c.options);
        const auto report = check(me7test::buildMe7Image(c.options));
        EXPECT_TRUE(report.allValid());
        EXPECT_EQ(report.kindsFound, c.kinds);
        const std::size_t dataChecks =
            (c.options.dataCrcs ? layout.dataRanges.size() : 0) + (c.options.dataSum ? 1 : 0);
        EXPECT_EQ(report.checked, 3 + 1 + layout.multipointBlocks.size() + dataChecks);
    }
}

// A 512 KiB flash read into a 1 MiB file, its upper half erased: the boot
// descriptor and the program's table name the flash's end, so the erased
// half counts for nothing and the program's sum is checked where the
// smaller flash keeps it.
TEST(Me7Checksums, ASmallFlashPaddedToALargeFileIsCheckedAsTheSmallFlash) {
    const Me7ImageOptions options{.flashSize = 512 * kib};
    const Me7Layout layout = me7test::me7Layout(options);
    const Bytes image = me7test::padded(me7test::buildMe7Image(options), 1024 * kib);
    const auto report = check(image);
    EXPECT_TRUE(report.allValid());
    EXPECT_EQ(report.checked,
              3 + 1 + layout.multipointBlocks.size() + layout.dataRanges.size() + 1);

    Bytes changed = image;
    changed[0x50123] ^= 0x10;
    const auto changedReport = check(changed);
    const auto* failure =
        failureOver(changedReport, Kind::MainProgram, envelope(layout.programRanges));
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->storedAt, 0x7FFE0 + 1);
}

// Where the image keeps each value: a corrected tuned file differs from its
// original there too.
TEST(Me7Checksums, TheReportSaysWhereEachValueIsStored) {
    const Me7Layout layout = me7test::me7Layout();
    const auto report = check(me7test::buildMe7Image());
    const auto storedIn = [&](Kind kind, std::int64_t at, std::int64_t size) {
        return std::any_of(report.storedValues.begin(), report.storedValues.end(),
                           [&](const Me7StoredValue& value) {
                               return value.kind == kind && value.first == at + 1 &&
                                      value.last == at + size;
                           });
    };
    EXPECT_EQ(report.storedValues.size(), static_cast<std::size_t>(report.checked));
    EXPECT_TRUE(storedIn(Kind::Boot, layout.romsys + 0x38, 4));
    EXPECT_TRUE(storedIn(Kind::Boot, layout.paramSumAt, 4));
    EXPECT_TRUE(storedIn(Kind::MainProgram, layout.programSumAt, 8));
    EXPECT_TRUE(storedIn(Kind::Multipoint, layout.multipointTableAt + 8, 8));
    EXPECT_TRUE(storedIn(Kind::MainDataCrc, layout.dataCrcAt[2], 4));
    EXPECT_TRUE(storedIn(Kind::MainDataChecksum, layout.dataSumAt, 8));
    EXPECT_TRUE(std::is_sorted(
        report.storedValues.begin(), report.storedValues.end(),
        [](const Me7StoredValue& a, const Me7StoredValue& b) { return a.first < b.first; }));
}

// Structures of the right form whose values the image keeps nowhere are
// look-alikes: the check looks on for the real ones, and where there are
// none it leaves the kind unchecked rather than report a failure.
TEST(Me7Checksums, LookAlikesAreNotTakenForTheRealStructures) {
    const Me7ImageOptions inCode{.dataRangesInCode = true};
    Bytes image = me7test::buildMe7Image(inCode);
    // A table of three ranges in the data window, outside the data: no CRC
    // or sum of its ranges stands anywhere. It is tried before the ranges
    // in code.
    const std::int64_t lookAlike = 0x30000;
    const std::uint32_t addresses[] = {0x824332, 0x824506, 0x82471A, 0x824924, 0x824A16, 0x824EF2};
    for (std::size_t i = 0; i < std::size(addresses); ++i)
        me7test::writeDoubleWord(image, lookAlike + 4 * static_cast<std::int64_t>(i), addresses[i]);
    // The table itself changes the program, whose sums fail; the data's
    // kinds hold.
    const auto report = check(image);
    EXPECT_EQ(std::count_if(report.failures.begin(), report.failures.end(),
                            [](const Me7ChecksumFailure& failure) {
                                return failure.kind == Kind::MainDataCrc ||
                                       failure.kind == Kind::MainDataChecksum;
                            }),
              0);
    EXPECT_TRUE(std::find(report.kindsFound.begin(), report.kindsFound.end(), Kind::MainDataCrc) !=
                report.kindsFound.end());

    // The sum alone, and the data changed: the sum is found nowhere, so the
    // data's kind is left unchecked; the multipoint block over the change
    // fails all the same.
    const Me7ImageOptions sumAlone{.dataCrcs = false};
    const Me7Layout layout = me7test::me7Layout(sumAlone);
    Bytes changed = me7test::buildMe7Image(sumAlone);
    changed[0x14300] ^= 0x10;
    const auto changedReport = check(changed);
    EXPECT_TRUE(std::find(changedReport.kindsFound.begin(), changedReport.kindsFound.end(),
                          Kind::MainDataChecksum) == changedReport.kindsFound.end());
    ASSERT_EQ(changedReport.failures.size(), 1u);
    EXPECT_EQ(changedReport.failures[0].kind, Kind::Multipoint);
    EXPECT_EQ(changedReport.failures[0].first, layout.multipointBlocks[5].first + 1);
}

// One flipped bit in an area that a kind covers: that kind fails over its
// range, with the value the image stores and the one a plain computation
// over the changed image gives.
TEST(Me7Checksums, AFlippedBitIsNamedWithItsKindRangeAndValues) {
    struct Expected {
        Value stored;
        Value computed;
    };
    struct Case {
        const char* name;
        Me7ImageOptions options;
        std::function<std::int64_t(const Me7Layout&)> flippedByte;
        Kind kind;
        Me7Fault fault;
        std::function<Range(const Me7Layout&)> range;
        std::function<Expected(const Bytes&, const Me7Layout&)> values;
    };
    const auto multipointEntry = [](const Me7Layout& layout, int entry) {
        return layout.multipointTableAt + entry * 16;
    };
    const Case cases[] = {
        {"the startup section's last word",
         {},
         [](auto&) { return 0xFFFF; },
         Kind::Boot,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.startupSection; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.romsys + 0x38),
                             firstPlusLastWord(image, layout.startupSection)};
         }},
        {"the parameter page's first word",
         {},
         [](auto& layout) { return layout.paramPage.first; },
         Kind::Boot,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.paramPage; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.paramSumAt),
                             firstPlusLastWord(image, layout.paramPage)};
         }},
        {"a program page's first word",
         {},
         [](auto&) { return 0x20000; },
         Kind::Boot,
         Me7Fault::WrongValue,
         [](auto& layout) {
             return Range{0, layout.size - 1};
         },
         [](auto& image, auto& layout) {
             std::uint32_t pages = 0;
             for (std::int64_t page = 0; page < layout.size; page += 8 * kib)
                 if (page < 0x10000 || page >= 0x20000)
                     pages += firstPlusLastWord(image, {page, page + 8 * kib - 1});
             return Expected{me7test::readDoubleWord(image, layout.romsys + 0x3C), pages};
         }},
        {"the program",
         {},
         [](auto&) { return 0x50123; },
         Kind::MainProgram,
         Me7Fault::WrongValue,
         [](auto& layout) { return envelope(layout.programRanges); },
         [](auto& image, auto& layout) {
             std::uint32_t sum = 0;
             for (const Range& range : layout.programRanges)
                 sum += me7test::wordSum(image, range);
             return Expected{me7test::readDoubleWord(image, layout.programSumAt), sum};
         }},
        {"a multipoint block",
         {},
         [](auto&) { return 0x50123; },
         Kind::Multipoint,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.multipointBlocks[20]; },
         [=](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, multipointEntry(layout, 20) + 8),
                             me7test::wordSum(image, layout.multipointBlocks[20])};
         }},
        {"a multipoint sum's complement",
         {},
         [=](auto& layout) { return multipointEntry(layout, 5) + 13; },
         Kind::Multipoint,
         Me7Fault::BrokenComplement,
         [](auto& layout) { return layout.multipointBlocks[5]; },
         [=](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, multipointEntry(layout, 5) + 8),
                             me7test::wordSum(image, layout.multipointBlocks[5])};
         }},
        // The other ranges' CRCs, found one after another, tell where this
        // one's stands.
        {"a data range with CRCs alone",
         {.dataSum = false},
         [](auto&) { return 0x14300; },
         Kind::MainDataCrc,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.dataRanges[1]; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.dataCrcAt[1]),
                             me7test::crc32(image, layout.dataRanges[1])};
         }},
        {"a data range in code, with CRCs alone",
         {.dataSum = false, .dataRangesInCode = true},
         [](auto&) { return 0x10002; },
         Kind::MainDataCrc,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.dataRanges[0]; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.dataCrcAt[0]),
                             me7test::crc32(image, layout.dataRanges[0])};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Me7Layout layout = me7test::me7Layout(c.options);
        Bytes image = me7test::buildMe7Image(c.options);
        image[c.flippedByte(layout)] ^= 0x10;
        const auto report = check(image);
        ASSERT_TRUE(report.wasChecked());
        const Range range = c.range(layout);
        const Me7ChecksumFailure* failure = failureOver(report, c.kind, range);
        ASSERT_NE(failure, nullptr) << "no failure over " << range.first << "-" << range.last;
        const Expected expected = c.values(image, layout);
        EXPECT_EQ(failure->fault, c.fault);
        EXPECT_EQ(failure->stored, expected.stored);
        EXPECT_EQ(failure->computed, expected.computed);
        if (c.fault != Me7Fault::BrokenComplement) {
            EXPECT_NE(failure->stored, failure->computed);
        }
        ASSERT_TRUE(failure->storedAt.has_value());
        EXPECT_EQ(me7test::readDoubleWord(image, *failure->storedAt - 1), failure->stored);
    }
}

TEST(Me7Checksums, AMultipointEntryPastTheEndIsAFailureOfItsOwn) {
    const Me7ImageOptions options{.flashSize = 512 * kib};
    const Me7Layout layout = me7test::me7Layout(options);
    Bytes image = me7test::buildMe7Image(options);
    const std::int64_t extra =
        layout.multipointTableAt + static_cast<std::int64_t>(layout.multipointBlocks.size()) * 16;
    me7test::writeDoubleWord(image, extra, 0x880000);
    me7test::writeDoubleWord(image, extra + 4, 0x883FFF);
    me7test::writeDoubleWord(image, extra + 8, 0x12345678);
    me7test::writeDoubleWord(image, extra + 12, ~0x12345678u);

    const auto report = check(image);
    const auto* failure = failureOver(report, Kind::Multipoint, {0x80000, 0x83FFF});
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->fault, Me7Fault::OutsideFile);
    EXPECT_EQ(failure->stored, 0x12345678u);
    EXPECT_EQ(failure->computed, std::nullopt);
}

// A 1 MiB image cut to 768 KiB: what lies in the file is checked, each
// checksum that reaches past the end is a failure of its own.
TEST(Me7Checksums, ACutOffImageFailsWhereItsRangesLeaveTheFile) {
    Bytes image = me7test::buildMe7Image();
    const std::int64_t size = 768 * kib;
    image.resize(size);

    const auto report = check(image);
    ASSERT_TRUE(report.wasChecked());
    const int blocksPastTheEnd = 16;
    EXPECT_EQ(report.failures.size(), blocksPastTheEnd + 2); // and the program's, the pages'
    for (const auto& failure : report.failures) {
        EXPECT_EQ(failure.fault, Me7Fault::OutsideFile);
        EXPECT_GT(failure.last, size);
    }
    EXPECT_NE(failureOver(report, Kind::MainProgram, {0, 1024 * kib - 1}), nullptr);
    EXPECT_NE(failureOver(report, Kind::Boot, {0, 1024 * kib - 1}), nullptr);
}

TEST(Me7Checksums, FilesWithoutMe7StructuresAreNotChecked) {
    std::mt19937 random(7);
    const auto randomBytes = [&](std::int64_t size) {
        Bytes bytes(static_cast<std::size_t>(size));
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        return bytes;
    };
    Bytes longerThanAnyFlash = me7test::buildMe7Image();
    longerThanAnyFlash.push_back(0);
    Bytes bootSectorAlone = me7test::buildMe7Image();
    bootSectorAlone.resize(0x8000);
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"random 1 MiB", randomBytes(1024 * kib)},
        {"random 512 KiB", randomBytes(512 * kib)},
        {"zeros", Bytes(1024 * kib, 0x00)},
        {"erased flash", Bytes(1024 * kib, 0xFF)},
        {"a valid image and one byte more", longerThanAnyFlash},
        {"an image's first 32 KiB", bootSectorAlone},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto report = check(bytes);
        EXPECT_FALSE(report.wasChecked());
        EXPECT_FALSE(report.allValid());
        EXPECT_EQ(report.checked, 0);
        EXPECT_TRUE(report.failures.empty());
    }
}

// Real, public ME7.1 images of one software (../shared/real-firmware/me7):
// the original and four tuned files. An independent checker finds all of
// them valid but the one whose checksums were not corrected after its maps
// and code were changed, which fails exactly these four. The multipoint
// table also names two blocks of the processor's memory below the flash
// (0x000000-0x007FFF), which are not in the image and not checked.
TEST(Me7ChecksumsOfRealImages, EachGetsTheIndependentCheckersVerdict) {
    struct Failure {
        Kind kind;
        std::int64_t first; // offsets from 0, as a checker prints them
        std::int64_t last;
        std::int64_t storedAt;
    };
    struct Case {
        const char* file;
        std::vector<Failure> failures;
    };
    const Case cases[] = {
        {"me7/8D0907551M-0002.bin", {}},
        {"me7/8D0907551M-0002-16bit-kfzw.bin", {}},
        {"me7/8D0907551M-0002-map-5120.bin", {}},
        {"me7/8D0907551M-0002-map-5120-b.bin", {}},
        {"me7/8D0907551M-0002-map-5120-16bit-kfzw.bin",
         {{Kind::Multipoint, 0x004000, 0x007FFF, 0x01FBEA},
          {Kind::Multipoint, 0x010000, 0x013FFF, 0x01FC1A},
          {Kind::MainProgram, 0x000000, 0x0FFFFF, 0x0FFFE0},
          {Kind::MainDataCrc, 0x010002, 0x013FFE, 0x07A866}}},
    };
    const int boot = 3, multipoint = 64, program = 1, dataCrcs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        REAL_FIRMWARE_OR_SKIP(path, c.file);
        const auto report = checkMe7Image(realfirmware::readBytes(path));
        EXPECT_EQ(report.kindsFound, (std::vector{Kind::Boot, Kind::MainProgram, Kind::Multipoint,
                                                  Kind::MainDataCrc}));
        EXPECT_EQ(report.checked, boot + multipoint + program + dataCrcs);
        ASSERT_EQ(report.failures.size(), c.failures.size());
        for (std::size_t i = 0; i < c.failures.size(); ++i) {
            const Me7ChecksumFailure& failure = report.failures[i];
            EXPECT_EQ(failure.kind, c.failures[i].kind) << i;
            EXPECT_EQ(failure.fault, Me7Fault::WrongValue) << i;
            EXPECT_EQ(failure.first, c.failures[i].first + 1) << i;
            EXPECT_EQ(failure.last, c.failures[i].last + 1) << i;
            EXPECT_EQ(failure.storedAt, c.failures[i].storedAt + 1) << i;
        }
    }
}

// The original against the tuned file with the 16-bit ignition axis: of the
// 53 bytes in which they differ, the 22 outside the tuner's maps and code
// are the corrected checksum values.
TEST(Me7ChecksumsOfRealImages, TheStoredValuesAreWhereACorrectedFileDiffers) {
    REAL_FIRMWARE_OR_SKIP(originalPath, "me7/8D0907551M-0002.bin");
    const auto original = realfirmware::readBytes(originalPath);
    const auto tuned =
        realfirmware::readBytes(*originalPathFolder / "me7/8D0907551M-0002-16bit-kfzw.bin");
    const auto report = checkMe7Image(tuned);
    ASSERT_EQ(original.size(), tuned.size());
    const auto isStoredValue = [&](std::int64_t offset) {
        return std::any_of(report.storedValues.begin(), report.storedValues.end(),
                           [&](const Me7StoredValue& value) {
                               return offset + 1 >= value.first && offset + 1 <= value.last;
                           });
    };
    int differing = 0, inStoredValues = 0;
    for (std::size_t offset = 0; offset < original.size(); ++offset)
        if (original[offset] != tuned[offset]) {
            ++differing;
            inStoredValues += isStoredValue(static_cast<std::int64_t>(offset)) ? 1 : 0;
        }
    EXPECT_EQ(differing, 53);
    EXPECT_EQ(inStoredValues, 22);
}

} // namespace
