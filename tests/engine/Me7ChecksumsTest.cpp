// The check of ME7 checksums on images built from the layout
// (tests/support/Me7ImageBuilder), each failure held to a plain reference
// computation over the changed image.

#include "engine/Me7Checksums.h"
#include "Me7ImageBuilder.h"
#include "engine/Me7Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <tuple>

using namespace kvarnol;
using me7test::Me7ImageOptions;
using me7test::Me7Layout;
using me7test::Range;

namespace {

using Kind = Me7ChecksumKind;
using Bytes = std::vector<std::uint8_t>;
using Value = std::optional<std::uint32_t>;

// Signed and 64 bits wide, so that sizes made from it can be used and compared as offsets without
// a change of sign.
constexpr std::int64_t kib = 1024;

Me7ChecksumReport check(const Bytes& image) {
    return checkMe7Image(image);
}

// Finds the first failure of `kind` over exactly `range`, or null. A test's Range holds offsets
// from 0 with both ends included, while the report counts bytes from 1, hence the two additions:
// Range {0, 0xFFFF} matches a failure over 1 to 0x10000. The pointer leads into `report.failures`,
// so keep the report in a named variable for as long as the result is used; a temporary would
// leave it dangling.
const Me7ChecksumFailure* failureOver(const Me7ChecksumReport& report, Kind kind, Range range) {
    const auto found = std::find_if(
        report.failures.begin(), report.failures.end(), [&](const Me7ChecksumFailure& failure) {
            return failure.kind == kind && failure.range.first == range.first + 1 &&
                   failure.range.last == range.last + 1;
        });
    return found == report.failures.end() ? nullptr : &*found;
}

// The reference for the boot sums, which add up two 16-bit words of a range and nothing between
// them. The end is included, so the last word starts at `last - 1`: for {0, 0x1FFF} these are the
// words at 0 and 0x1FFE. A bit flipped in the middle of the range leaves the result as it was.
std::uint32_t firstPlusLastWord(const Bytes& image, Range range) {
    return me7test::wordSum(image, {range.first, range.first + 1}) +
           me7test::wordSum(image, {range.last - 1, range.last});
}

// The span from the first range's start to the last one's end, gaps included, which is how the
// report names a sum over several ranges. The list must be in ascending order and not empty, since
// front() and back() of an empty vector are undefined.
Range envelope(const std::vector<Range>& ranges) {
    return {ranges.front().first, ranges.back().last};
}

// Gives the engine the same bytes as the reference computation gets, so that both sums can be
// compared for one Range.
ByteRange ofOffsets(const Range& range) {
    return ByteRange::fromOffsets(range.first, range.last);
}

// The word sum of a range at every start and end around the registers'
// widths and the image's chunks, against the plain sum.
TEST(Me7Checksums, WordSumsOfEveryStartAndLength) {
    // The fixed seed gives the same bytes in every run, so a range that fails can be computed
    // again.
    std::mt19937 random(11);
    Bytes bytes(4096);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    const me7::Me7Image image(bytes);
    // 12 starts (0 to 22) with 39 sizes (2 to 78) make 468 ranges, all on whole words. The last
    // byte reached is 22 + 78 - 1 = 99, so none of them leaves the first KiB; sums that cross
    // chunks need the larger image below.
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
    // The ends sit around the borders of chunks: 1022 is the last word of the first chunk, 1024
    // the start of the second, 2047 the end of the second, and 2049 ends one word into the third.
    // Starts are even and ends odd, so each range holds whole words.
    for (const std::int64_t first : std::initializer_list<std::int64_t>{0, 2, 1022, 1024, 3000})
        for (const std::int64_t last :
             std::initializer_list<std::int64_t>{2047, 2049, 4095, 40000, 64 * kib - 1}) {
            // Skips the two pairs that make no range: start 3000 with the ends 2047 and 2049.
            if (last < first)
                continue;
            const Range range{first, last};
            EXPECT_EQ(largeImage.wordSum(ofOffsets(range)), me7test::wordSum(large, range))
                << first << "-" << last;
        }
    // The largest word everywhere gives the largest sum an image of this size can have: 0x80000
    // words of 0xFFFF add up to 0x7FFF80000, which is more than 32 bits hold. Lanes or totals that
    // lose a carry on the way would show here.
    const Bytes erased(1024 * kib, 0xFF);
    const Range whole{0, 1024 * kib - 1};
    EXPECT_EQ(me7::Me7Image(erased).wordSum(ofOffsets(whole)), me7test::wordSum(erased, whole));
}

// The checks a built image holds: three boot sums, the program's, a
// multipoint entry per block, a CRC per range that has a stored one, the
// data's sum, the signature.
std::size_t checksOf(const Me7Layout& layout, const Me7ImageOptions& options) {
    // A negative offset in `dataCrcAt` marks a range that keeps no CRC of its own.
    // `options.dataCrcs` is not looked at here, so the layout must have been made from the same
    // options for the count to be right.
    const auto crcs = std::count_if(layout.dataCrcAt.begin(), layout.dataCrcAt.end(),
                                    [](std::int64_t at) { return at >= 0; });
    return 3 + 1 + layout.multipointBlocks.size() + static_cast<std::size_t>(crcs) +
           (options.dataSum ? 1 : 0) + (options.signature ? 1 : 0);
}

bool found(const Me7ChecksumReport& report, Kind kind) {
    return std::find(report.kindsFound.begin(), report.kindsFound.end(), kind) !=
           report.kindsFound.end();
}

// Names each failing kind once, in the order in which the report first lists it. The tests compare
// the result with a vector, so they hold the report to that order as well, not just to the set of
// kinds.
std::vector<Kind> failingKinds(const Me7ChecksumReport& report) {
    std::vector<Kind> kinds;
    for (const Me7ChecksumFailure& failure : report.failures)
        if (std::find(kinds.begin(), kinds.end(), failure.kind) == kinds.end())
            kinds.push_back(failure.kind);
    return kinds;
}

TEST(Me7Checksums, ValidImagesAreValidInEveryKindTheyCarry) {
    struct Case {
        const char* name;
        Me7ImageOptions options;
        // Compared as a vector, so the order counts: it is the order of `kindsFound`, in which the
        // program comes before the multipoint table. Failures are listed the other way round,
        // multipoint first.
        std::vector<Kind> kinds;
    };
    const std::vector<Kind> sumsAndCrcs{Kind::Boot, Kind::MainProgram, Kind::Multipoint,
                                        Kind::MainDataChecksum, Kind::MainDataCrc};
    // Options that a case does not name keep their defaults: 1 MiB, with both the data's CRCs and
    // its sum, and without a signature.
    const Case cases[] = {
        {"1 MiB", {}, sumsAndCrcs},
        {"512 KiB", {.flashSize = 512 * kib}, sumsAndCrcs},
        {"data CRCs alone",
         {.dataSum = false},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataCrc}},
        {"data sum alone",
         {.dataCrcs = false},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataChecksum}},
        {"CRCs chained from a pre-block, one range without a stored CRC",
         {.chainedCrcs = true},
         sumsAndCrcs},
        {"512 KiB, CRCs alone, ranges added to the chunks' offsets",
         {.flashSize = 512 * kib, .dataSum = false, .rangesAddedToChunks = true},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataCrc}},
        {"signed, with the data sum alone",
         {.dataCrcs = false, .signature = true},
         {Kind::Boot, Kind::MainProgram, Kind::Multipoint, Kind::MainDataChecksum,
          Kind::RsaSignature}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Me7Layout layout = me7test::me7Layout(c.options);
        const auto report = check(me7test::buildMe7Image(c.options));
        EXPECT_EQ(report.verdict(), Me7Verdict::Valid);
        EXPECT_TRUE(report.notFound.empty());
        EXPECT_EQ(report.kindsFound, c.kinds);
        // The count catches what the kinds alone would hide: a table of which just a few entries
        // were checked would still appear in `kindsFound`.
        EXPECT_EQ(report.checked, checksOf(layout, c.options));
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
    // The same count as for the 512 KiB image itself, so the padding adds no check and takes none
    // away.
    EXPECT_EQ(report.checked, checksOf(layout, options));

    // Without a change the report would not tell which range the program's sum was taken over, as
    // it gives ranges for failures. The flipped bit makes the check name its range and the place
    // of its stored value.
    Bytes changed = image;
    changed[0x50123] ^= 0x10;
    const auto changedReport = check(changed);
    const auto* failure =
        failureOver(changedReport, Kind::MainProgram, envelope(layout.programRanges));
    // Stops the test here when nothing was found, before the pointer is followed.
    ASSERT_NE(failure, nullptr);
    // Offset 0x7FFE0 is 32 bytes before the end of the 512 KiB flash, and the report counts from
    // 1. Taking the file's size for the flash's would lead into the erased half instead.
    EXPECT_EQ(failure->storedAt, 0x7FFE0 + 1);
}

// Where the image keeps each value: a corrected tuned file differs from its
// original there too.
TEST(Me7Checksums, TheReportSaysWhereEachValueIsStored) {
    const Me7ImageOptions options{.signature = true};
    const Me7Layout layout = me7test::me7Layout(options);
    const auto report = check(me7test::buildMe7Image(options));
    // Takes an offset from 0 and a size. With both ends included and counted from 1, the last byte
    // is `at + size`: 4 bytes at offset 0x38 are the bytes 0x39 to 0x3C.
    const auto storedIn = [&](Kind kind, std::int64_t at, std::int64_t size) {
        return std::any_of(report.storedValues.begin(), report.storedValues.end(),
                           [&](const Me7StoredValue& value) {
                               return value.kind == kind && value.bytes.first == at + 1 &&
                                      value.bytes.last == at + size;
                           });
    };
    // The signature's key beside the signature: a file signed anew with
    // another key differs there too.
    EXPECT_EQ(report.storedValues.size(), static_cast<std::size_t>(report.checked) + 1);
    EXPECT_TRUE(storedIn(Kind::Boot, layout.romsys + 0x38, 4));
    EXPECT_TRUE(storedIn(Kind::Boot, layout.paramSumAt, 4));
    EXPECT_TRUE(storedIn(Kind::MainProgram, layout.programSumAt, 8));
    // An entry has 16 bytes: first address, last address, sum and the sum's complement, 4 bytes
    // each. The stored value is the last two together, so it starts 8 bytes into the entry and is
    // 8 bytes long.
    EXPECT_TRUE(storedIn(Kind::Multipoint, layout.multipointTableAt + 8, 8));
    EXPECT_TRUE(storedIn(Kind::MainDataCrc, layout.dataCrcAt[2], 4));
    EXPECT_TRUE(storedIn(Kind::MainDataChecksum, layout.dataSumAt, 8));
    EXPECT_TRUE(storedIn(Kind::RsaSignature, layout.signatureAt, 128));
    // The modulus takes 128 of these bytes; the stored value goes on for 4 more.
    EXPECT_TRUE(storedIn(Kind::RsaSignature, layout.modulusAt, 132));
    EXPECT_TRUE(std::is_sorted(report.storedValues.begin(), report.storedValues.end(),
                               [](const Me7StoredValue& a, const Me7StoredValue& b) {
                                   return a.bytes.first < b.bytes.first;
                               }));
}

// A value holds only where the routine that checks the data reads it: a
// right value at another place proves nothing, and a wrong one at its
// place fails, however much of the data was changed.
TEST(Me7Checksums, AValueHoldsOnlyAtItsOwnPlace) {
    // Without the data's sum, the CRCs are the one kind of check of the data in this image, so
    // `failingKinds` must name them alone.
    const Me7ImageOptions options{.dataSum = false};
    const Me7Layout layout = me7test::me7Layout(options);
    const Bytes valid = me7test::buildMe7Image(options);

    // The first two ranges' stored CRCs swapped: each stands in the image,
    // neither at its own place.
    Bytes swapped = valid;
    // Both values are read from the untouched image, so the first write cannot spoil what the
    // second one needs. The words change places but stay the same, which is why a sum that covers
    // both places still holds.
    const std::uint32_t first = me7test::readDoubleWord(valid, layout.dataCrcAt[0]);
    me7test::writeDoubleWord(swapped, layout.dataCrcAt[0],
                             me7test::readDoubleWord(valid, layout.dataCrcAt[1]));
    me7test::writeDoubleWord(swapped, layout.dataCrcAt[1], first);
    // Two words swapped in every range: every additive sum holds, no CRC.
    Bytes everyRange = valid;
    // Swaps the word at 0x100 of each range with its neighbour at 0x102. The bytes are the same in
    // another order, so word sums and byte sums stay equal, while a CRC depends on the order.
    for (const Range& range : layout.dataRanges)
        std::swap_ranges(everyRange.begin() + range.first + 0x100,
                         everyRange.begin() + range.first + 0x102,
                         everyRange.begin() + range.first + 0x102);

    // The last member is the number of failures to expect: two for the two exchanged values, and
    // four when every stored CRC has a change in its range.
    for (const auto& [name, image, failing] :
         {std::tuple{"CRCs swapped", swapped, 2}, std::tuple{"every range", everyRange, 4}}) {
        SCOPED_TRACE(name);
        const auto report = check(image);
        EXPECT_EQ(report.verdict(), Me7Verdict::Failed);
        EXPECT_EQ(failingKinds(report), std::vector{Kind::MainDataCrc});
        EXPECT_EQ(report.failures.size(), static_cast<std::size_t>(failing));
        // A check that fails still counts as checked, so the number is that of the valid image.
        EXPECT_EQ(report.checked, checksOf(layout, options));
    }
}

// Chained CRCs: each range's CRC goes on from the one before, so a change
// in the first range fails every stored CRC after it, the one of the range
// that keeps none included in the next.
TEST(Me7Checksums, AChangeBeforeChainedCrcsFailsEachOfThem) {
    const Me7ImageOptions options{.dataSum = false, .chainedCrcs = true};
    const Me7Layout layout = me7test::me7Layout(options);
    Bytes image = me7test::buildMe7Image(options);
    // The two lines together swap the words at 0x10100 and 0x10102. Swapping one pair of bytes
    // alone would change the word sums and bring in failures of other kinds.
    std::swap(image[0x10100], image[0x10102]); // the additive sums hold
    std::swap(image[0x10101], image[0x10103]);
    const auto report = check(image);
    EXPECT_EQ(failingKinds(report), std::vector{Kind::MainDataCrc});
    // An assertion that ends the test, because the loop below indexes the failures without looking
    // at their number.
    ASSERT_EQ(report.failures.size(), 3u);
    // The chain starts with the CRC of the pre-block, not with a fresh one at the first range. The
    // form of `crc32` with a leading value, used in the loop, goes on from that value.
    std::uint32_t crc = me7test::crc32(image, layout.preBlock);
    std::size_t failure = 0;
    for (std::size_t range = 0; range < layout.dataRanges.size(); ++range) {
        // Must come before the skip below: a range without a stored CRC produces no failure, but
        // its bytes are part of the CRC that the next range stores.
        crc = me7test::crc32(crc, image, layout.dataRanges[range]);
        if (layout.dataCrcAt[range] < 0)
            continue;
        EXPECT_EQ(report.failures[failure].computed, crc) << range;
        // Failures are expected in the order of the ranges, so `failure` moves on for ranges with
        // a stored CRC and stands still for the others.
        EXPECT_EQ(report.failures[failure].storedAt, layout.dataCrcAt[range] + 1) << range;
        ++failure;
    }
}

// The routine is the state machine that walks through the ranges: another
// one that loads addresses of the data is not taken for it.
TEST(Me7Checksums, AnotherStateMachineThatReadsDataIsNotTheDatasCheck) {
    Bytes image = me7test::buildMe7Image();
    // Three states of another variable, each loading an address of the
    // data, before the real routine.
    std::int64_t at = 0x70100;
    // Each block has 24 bytes and starts 0x40 after the one before, at 0x70100, 0x70140 and
    // 0x70180, so they do not overlap. The value `0x40 * state` becomes 0x40, 0x80 and 0xC0; a
    // fourth state would give 0x100, which no longer fits the byte.
    for (const std::uint32_t state : {0x01u, 0x02u, 0x03u}) {
        const std::uint8_t block[] = {0xF3,
                                      0xF8,
                                      0x10,
                                      0xFA,
                                      0x47,
                                      0xF8,
                                      static_cast<std::uint8_t>(state),
                                      0x00,
                                      0xE6,
                                      0xF8,
                                      0x00,
                                      static_cast<std::uint8_t>(0x40 * state),
                                      0xE6,
                                      0xF9,
                                      0x82,
                                      0x00,
                                      0xE6,
                                      0xF4,
                                      0x00,
                                      0x7F,
                                      0xE6,
                                      0xF5,
                                      0x82,
                                      0x00};
        std::copy(std::begin(block), std::end(block), image.begin() + at);
        at += 0x40;
    }
    const auto report = check(image);
    EXPECT_TRUE(found(report, Kind::MainDataCrc));
    EXPECT_TRUE(found(report, Kind::MainDataChecksum));
    // The blocks overwrite program bytes without correcting any sum, so the sums over that area
    // must fail. The data's checks still hold, which shows that the real routine was used, and so
    // do the boot sums, since 0x70100 to 0x70197 touches neither end of an 8 KiB page.
    EXPECT_EQ(failingKinds(report), (std::vector{Kind::Multipoint, Kind::MainProgram}));
}

// An image without one of the structures an ME7 image carries as a rule
// is never just valid: what was not found is named.
TEST(Me7Checksums, WhatWasNotFoundIsNamed) {
    struct Case {
        const char* name;
        Me7ImageOptions options;
        // Changes the built image in place. The case whose options already leave the values out
        // has nothing to change and passes an empty function.
        std::function<void(Bytes&, const Me7Layout&)> spoil;
        std::vector<Me7Structure> notFound;
    };
    const Case cases[] = {
        {"no stored value of the data's check",
         {.dataCrcs = false, .dataSum = false},
         [](Bytes&, const Me7Layout&) {},
         {Me7Structure::MainData}},
        {"no routine that checks the data",
         {},
         [](Bytes& image, const Me7Layout& layout) {
             // Overwrites 1 KiB from the routine's start, so that the search finds nothing of it.
             // The stored CRCs and the sum may still be in the image, but without the routine
             // nothing says where they belong.
             std::fill_n(image.begin() + layout.dataRoutineAt, 0x400, 0xCC);
         },
         {Me7Structure::MainData}},
        {"no program table",
         {},
         [](Bytes& image, const Me7Layout& layout) {
             me7test::writeDoubleWord(image, layout.programTableAt, 0x12345678);
         },
         {Me7Structure::MainProgram}},
        {"no boot descriptor",
         {},
         [](Bytes& image, const Me7Layout& layout) {
             me7test::writeDoubleWord(image, layout.romsys + 0x30, 0x12345678);
         },
         {Me7Structure::Boot}},
        {"a signature's key without the table of its ranges",
         {.signature = true},
         [](Bytes& image, const Me7Layout& layout) {
             // The second range's first address after the third's.
             me7test::writeDoubleWord(image, layout.signedRangesTableAt + 4, 0x819000);
         },
         {Me7Structure::RsaSignature}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Me7Layout layout = me7test::me7Layout(c.options);
        Bytes image = me7test::buildMe7Image(c.options);
        c.spoil(image, layout);
        const auto report = check(image);
        EXPECT_TRUE(report.wasChecked());
        // Asks no more than "not valid": the overwritten bytes also lie under sums that now fail,
        // so some cases may end as failed and not as incomplete.
        EXPECT_NE(report.verdict(), Me7Verdict::Valid);
        EXPECT_EQ(report.notFound, c.notFound);
    }
}

// The signature: swapping two of its words fails it alone (every word sum
// over it holds); a key that cannot sign, or a signature past the file's
// end, fails with its reason.
TEST(Me7Checksums, TheSignatureFailsWithItsReason) {
    const Me7ImageOptions options{.signature = true};
    const Me7Layout layout = me7test::me7Layout(options);
    const Bytes valid = me7test::buildMe7Image(options);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        Me7Fault fault;
    };
    // Key numbers are stored with the highest byte first: byte 127 of the modulus holds its lowest
    // bit, so clearing that bit makes it even, and byte 3 of the exponent is its lowest. Such keys
    // must be reported as unusable, not as a wrong value. In the last case 64 of the signature's
    // 128 bytes are left, so it cannot be read whole.
    const Case cases[] = {
        {"two words swapped",
         [&](Bytes& image) {
             // Swaps the words at 10 and 40 of the signature. The distances are even, so whole
             // words change places.
             std::swap_ranges(image.begin() + layout.signatureAt + 10,
                              image.begin() + layout.signatureAt + 12,
                              image.begin() + layout.signatureAt + 40);
         },
         Me7Fault::WrongValue},
        {"exponent 1", [&](Bytes& image) { image[layout.exponentAt + 3] = 1; },
         Me7Fault::UnusableKey},
        {"exponent 0", [&](Bytes& image) { image[layout.exponentAt + 3] = 0; },
         Me7Fault::UnusableKey},
        {"a modulus of zeros",
         [&](Bytes& image) { std::fill_n(image.begin() + layout.modulusAt, 128, 0); },
         Me7Fault::UnusableKey},
        {"an even modulus", [&](Bytes& image) { image[layout.modulusAt + 127] &= 0xFE; },
         Me7Fault::UnusableKey},
        {"cut off inside the signature",
         [&](Bytes& image) { image.resize(static_cast<std::size_t>(layout.signatureAt + 64)); },
         Me7Fault::OutsideFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy; otherwise the changes of earlier cases would add up.
        Bytes image = valid;
        c.spoil(image);
        const auto report = check(image);
        const auto signature =
            std::find_if(report.failures.begin(), report.failures.end(),
                         [](const auto& failure) { return failure.kind == Kind::RsaSignature; });
        // Must come before the lines that follow the iterator, which would otherwise read past the
        // end of the failures.
        ASSERT_NE(signature, report.failures.end());
        EXPECT_EQ(signature->fault, c.fault);
        EXPECT_EQ(signature->storedAt, layout.signatureAt + 1);
        // The place and the range are expected whatever the reason, even when the key is unusable
        // or the signature is cut off and there is nothing to compare.
        EXPECT_EQ(signature->range.first, layout.dataRanges.front().first + 1);
        EXPECT_EQ(signature->range.last, layout.dataRanges.back().last + 1);
        // The other cases change or remove bytes that further sums may cover, so just the swap can
        // be held to a failure of the signature alone.
        if (c.fault == Me7Fault::WrongValue) {
            EXPECT_EQ(failingKinds(report), std::vector{Kind::RsaSignature});
        }
    }
}

// One flipped bit in an area that a kind covers: that kind fails over its
// range, with the value the image stores and the one a plain computation
// over the changed image gives.
TEST(Me7Checksums, AFlippedBitIsNamedWithItsKindRangeAndValues) {
    // What the report should give for the failure. The values are optional because a check whose
    // range leaves the file has nothing computed.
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
        // Called with the image after the bit was flipped, so both values are those the check
        // itself meets, not those of the valid image.
        std::function<Expected(const Bytes&, const Me7Layout&)> values;
    };
    const auto multipointEntry = [](const Me7Layout& layout, int entry) {
        return layout.multipointTableAt + entry * 16;
    };
    // A flipped bit can fail several kinds at once: 0x50123 lies in the program and in multipoint
    // block 20, and serves both cases. Each case therefore looks up its own failure by kind and
    // range and says nothing about the others.
    const Case cases[] = {
        {"the startup section's last word",
         {},
         [](auto&) { return 0xFFFF; },
         Kind::Boot,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.startupSection; },
         [](auto& image, auto& layout) {
             // 0xFFFF is the last byte of the section and so part of its last word, one of the two
             // words that the sum takes in.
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
             // Adds the first and last word of each 8 KiB page, leaving out the pages from 0x10000
             // to 0x1FFFF. In a 1 MiB image that makes 128 - 8 = 120 pages. The flipped byte,
             // 0x20000, starts the first page after the gap, while the reported range is the whole
             // image.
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
             // The sum runs over the ranges alone, though the failure names the envelope from the
             // first to the last.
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
             // The flipped byte is number 13 of the entry, inside the complement at 12 to 15. The
             // stored sum at 8 is untouched, so the fault lies between the two stored values and
             // not between the sum and the block.
             return Expected{me7test::readDoubleWord(image, multipointEntry(layout, 5) + 8),
                             me7test::wordSum(image, layout.multipointBlocks[5])};
         }},
        {"a data range",
         {},
         [](auto&) { return 0x14300; },
         Kind::MainDataCrc,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.dataRanges[1]; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.dataCrcAt[1]),
                             me7test::crc32(image, layout.dataRanges[1])};
         }},
        {"a data range added to the chunks' offsets",
         {.rangesAddedToChunks = true},
         [](auto&) { return 0x10002; },
         Kind::MainDataCrc,
         Me7Fault::WrongValue,
         [](auto& layout) { return layout.dataRanges[0]; },
         [](auto& image, auto& layout) {
             return Expected{me7test::readDoubleWord(image, layout.dataCrcAt[0]),
                             me7test::crc32(image, layout.dataRanges[0])};
         }},
        {"the data's sum",
         {},
         [](auto&) { return 0x26A00; },
         Kind::MainDataChecksum,
         Me7Fault::WrongValue,
         [](auto& layout) { return envelope(layout.dataRanges); },
         [](auto& image, auto& layout) {
             // Adds bytes, unlike the program's and the multipoint sums, which add words. One
             // total is kept for all the ranges, so the failure cannot say which of them changed.
             std::uint32_t sum = 0;
             for (const Range& range : layout.dataRanges)
                 sum += me7test::byteSum(image, range);
             return Expected{me7test::readDoubleWord(image, layout.dataSumAt), sum};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Me7Layout layout = me7test::me7Layout(c.options);
        Bytes image = me7test::buildMe7Image(c.options);
        // Flips bit 4 of one byte. A single flipped bit always changes a CRC, and it changes a
        // byte or word sum by a power of two, so no change goes unnoticed.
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
        // With a broken complement the stored and the computed sum may well be equal, so they are
        // not required to differ.
        if (c.fault != Me7Fault::BrokenComplement) {
            EXPECT_NE(failure->stored, failure->computed);
        }
        ASSERT_TRUE(failure->storedAt.has_value());
        // Subtracting 1 turns the report's place back into an offset. Reading the image there must
        // give the reported value, which ties the two together.
        EXPECT_EQ(me7test::readDoubleWord(image, *failure->storedAt - 1), failure->stored);
    }
}

TEST(Me7Checksums, AMultipointEntryPastTheEndIsAFailureOfItsOwn) {
    const Me7ImageOptions options{.flashSize = 512 * kib};
    const Me7Layout layout = me7test::me7Layout(options);
    Bytes image = me7test::buildMe7Image(options);
    // The slot right after the table's last entry, so that the table simply goes on by one more
    // 16-byte entry.
    const std::int64_t extra =
        layout.multipointTableAt + static_cast<std::int64_t>(layout.multipointBlocks.size()) * 16;
    // Address 0x880000 is offset 0x80000, the first byte after a 512 KiB image, so the whole block
    // lies outside.
    me7test::writeDoubleWord(image, extra, 0x880000);
    me7test::writeDoubleWord(image, extra + 4, 0x883FFF);
    me7test::writeDoubleWord(image, extra + 8, 0x12345678);
    // The complement is right, so the fault found must be the range and not the stored pair.
    me7test::writeDoubleWord(image, extra + 12, ~0x12345678u);

    const auto report = check(image);
    const auto* failure = failureOver(report, Kind::Multipoint, {0x80000, 0x83FFF});
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->fault, Me7Fault::OutsideFile);
    EXPECT_EQ(failure->stored, 0x12345678u);
    // The stored value is still reported, but no sum: a partial or zero result would look like a
    // real one.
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
    // The cut takes away 1024 - 768 = 256 KiB, which is 16 multipoint blocks of 16 KiB.
    const int blocksPastTheEnd = 16;
    EXPECT_EQ(report.failures.size(), blocksPastTheEnd + 2); // and the program's, the pages'
    for (const auto& failure : report.failures) {
        EXPECT_EQ(failure.fault, Me7Fault::OutsideFile);
        // The report counts from 1, so a range that ends with the file's last byte has `last`
        // equal to the size; anything greater reaches outside.
        EXPECT_GT(failure.range.last, size);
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
    // One byte too many is enough to refuse an otherwise valid image. A shorter file is not
    // refused for its size alone: the image cut to 768 KiB above is checked.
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
        // No failures and nothing checked must not read as valid, so this is asked separately from
        // the empty list of failures.
        EXPECT_FALSE(report.allValid());
        EXPECT_EQ(report.checked, 0);
        EXPECT_TRUE(report.failures.empty());
    }
}

} // namespace
