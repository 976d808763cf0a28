// Where each kind of checksum lives in an ME7 image and how it is found is
// told in docs/ME7-CHECKSUMS.md; the constants below are that layout.

#include "engine/Me7Checksums.h"

#include "engine/Crc32.h"
#include "engine/Me7DataRoutine.h"
#include "engine/Me7Image.h"
#include "engine/Me7Signature.h"

#include <algorithm>
#include <array>

namespace kvarnol {

using me7::Me7Image;
using me7::offsetOfFlashAddress;

namespace {

using Kind = Me7ChecksumKind;
using Value = std::optional<std::uint32_t>;

constexpr std::int64_t kib = 1024;

// ---------------------------------------------------------------------------
// What the check finds, gathered into the report.

class Findings {
public:
    void found(Kind kind) {
        if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end())
            kinds_.push_back(kind);
    }

    // The image keeps a value of `kind` in the `length` bytes from offset
    // `at`, valid or not.
    void storedIn(Kind kind, std::int64_t at, std::int64_t length) {
        storedValues_.push_back({kind, ByteRange::fromOffsets(at, at + length - 1)});
    }

    // A structure that an image carries as a rule, not found in this one.
    void notFound(Me7Structure structure) { notFound_.push_back(structure); }

    void passed(Kind kind) {
        found(kind);
        ++checked_;
    }

    void failed(Kind kind, Me7Fault fault, const ByteRange& range, Value stored, Value computed,
                std::optional<std::int64_t> storedAt = std::nullopt) {
        found(kind);
        ++checked_;
        const auto storedPosition =
            storedAt ? std::optional<std::int64_t>(*storedAt + 1) : std::nullopt;
        failures_.push_back({kind, fault, range, stored, computed, storedPosition});
    }

    // A double word stored alone at `storedAt`.
    void compare(Kind kind, const ByteRange& range, const Me7Image& image, std::int64_t storedAt,
                 Value computed) {
        const Value stored = image.doubleWord(storedAt);
        if (stored)
            storedIn(kind, storedAt, 4);
        if (!stored || !computed)
            failed(kind, Me7Fault::OutsideFile, range, stored, computed, storedAt);
        else if (*stored != *computed)
            failed(kind, Me7Fault::WrongValue, range, stored, computed, storedAt);
        else
            passed(kind);
    }

    // A double word stored at `storedAt` with its complement right after it.
    void compareWithComplement(Kind kind, const ByteRange& range, const Me7Image& image,
                               std::int64_t storedAt, Value computed) {
        const Value stored = image.doubleWord(storedAt);
        const Value complement = image.doubleWord(storedAt + 4);
        if (stored && complement)
            storedIn(kind, storedAt, 8);
        if (!stored || !complement || !computed)
            failed(kind, Me7Fault::OutsideFile, range, stored, computed, storedAt);
        else if (*stored != *computed)
            failed(kind, Me7Fault::WrongValue, range, stored, computed, storedAt);
        else if (*complement != ~*stored)
            failed(kind, Me7Fault::BrokenComplement, range, stored, computed, storedAt);
        else
            passed(kind);
    }

    Me7ChecksumReport report() const {
        Me7ChecksumReport result{kinds_, checked_, failures_, storedValues_, notFound_};
        std::sort(result.kindsFound.begin(), result.kindsFound.end());
        std::sort(result.notFound.begin(), result.notFound.end());
        std::sort(result.storedValues.begin(), result.storedValues.end(),
                  [](const Me7StoredValue& a, const Me7StoredValue& b) {
                      return a.bytes.first < b.bytes.first;
                  });
        return result;
    }

private:
    std::vector<Kind> kinds_;
    int checked_ = 0;
    std::vector<Me7ChecksumFailure> failures_;
    std::vector<Me7StoredValue> storedValues_;
    std::vector<Me7Structure> notFound_;
};

// Whether a stored value and the complement after it make a pair.
bool holdsValueWithComplement(const Me7Image& image, std::int64_t at) {
    const Value value = image.doubleWord(at);
    const Value complement = image.doubleWord(at + 4);
    return value && complement && *complement == ~*value;
}

// The sum of the words at `offsets`, or nothing when one lies past the end.
template <std::size_t N>
Value sumOfWords(const Me7Image& image, const std::array<std::int64_t, N>& offsets) {
    std::uint32_t sum = 0;
    for (const std::int64_t offset : offsets) {
        const Value word = image.word(offset);
        if (!word)
            return std::nullopt;
        sum += *word;
    }
    return sum;
}

// The ranges taken together: the sum of each range's sum, or nothing when
// one lies past the end.
template <typename RangeSum>
Value sumOverRanges(const std::vector<ByteRange>& ranges, RangeSum rangeSum) {
    std::uint32_t sum = 0;
    for (const ByteRange& range : ranges) {
        const Value one = rangeSum(range);
        if (!one)
            return std::nullopt;
        sum += *one;
    }
    return sum;
}

ByteRange envelope(const std::vector<ByteRange>& ranges) {
    return {ranges.front().first, ranges.back().last};
}

// The two flash addresses that a table keeps at `at` and `at + 4`, as the
// image's offsets, when both are addresses of the flash; in no order yet.
std::optional<ByteRange> flashRangeAt(const Me7Image& image, std::int64_t at) {
    const Value firstAddress = image.doubleWord(at);
    const Value lastAddress = image.doubleWord(at + 4);
    if (!firstAddress || !lastAddress)
        return std::nullopt;
    const auto first = offsetOfFlashAddress(*firstAddress);
    const auto last = offsetOfFlashAddress(*lastAddress);
    if (!first || !last)
        return std::nullopt;
    return ByteRange::fromOffsets(*first, *last);
}

// ---------------------------------------------------------------------------
// The boot sector's sums (ROMSYS). Its descriptor lies at a fixed place;
// its fields name the parameter page and hold the sums.

namespace romsys {

constexpr std::int64_t descriptor = 0x8000;
constexpr std::int64_t paramSumAddressField = descriptor + 0x10;
constexpr std::int64_t programEndField = descriptor + 0x14;
constexpr std::int64_t paramFirstWordField = descriptor + 0x30;
constexpr std::int64_t paramLastWordField = descriptor + 0x34;
constexpr std::int64_t startupSumField = descriptor + 0x38;
constexpr std::int64_t pagesSumField = descriptor + 0x3C;

constexpr ByteRange startupSection = ByteRange::fromOffsets(0x8000, 0xFFFF);
constexpr std::int64_t pageSize = 8 * kib;
// The program's pages: the boot sector, and everything after the
// parameter page up to the flash's end.
constexpr ByteRange bootPages = ByteRange::fromOffsets(0x0000, 0xFFFF);
constexpr std::int64_t firstPageAfterParameters = 0x20000;

struct ParamPage {
    ByteRange range;
    std::int64_t sumAt;
};

// The parameter page that the descriptor names, when its fields read as
// the layout has them: a page that starts on a page boundary, its last
// word after its first, and the place of its sum inside it. Otherwise the
// image has no boot descriptor.
std::optional<ParamPage> findParamPage(const Me7Image& image) {
    const Value sumAddress = image.doubleWord(paramSumAddressField);
    const Value firstAddress = image.doubleWord(paramFirstWordField);
    const Value lastAddress = image.doubleWord(paramLastWordField);
    if (!sumAddress || !firstAddress || !lastAddress)
        return std::nullopt;
    const auto sumAt = offsetOfFlashAddress(*sumAddress);
    const auto first = offsetOfFlashAddress(*firstAddress);
    const auto lastWord = offsetOfFlashAddress(*lastAddress);
    if (!sumAt || !first || !lastWord)
        return std::nullopt;
    if (*first % pageSize != 0 || *lastWord % 2 != 0 || *lastWord <= *first)
        return std::nullopt;
    if (*sumAt % 2 != 0 || *sumAt < *first || *sumAt + 3 > *lastWord + 1)
        return std::nullopt;
    return ParamPage{ByteRange::fromOffsets(*first, *lastWord + 1), *sumAt};
}

// The flash's size as the descriptor names its last byte, when that is the
// end of a flash the units carry (0x87FFFF or 0x8FFFFF). A 512 KiB image
// padded to 1 MiB with erased bytes is thus taken for what it is.
std::optional<std::int64_t> flashSizeNamed(std::span<const std::uint8_t> bytes) {
    const Me7Image image(bytes);
    const Value endAddress = image.doubleWord(programEndField);
    if (!endAddress)
        return std::nullopt;
    const auto end = offsetOfFlashAddress(*endAddress);
    if (!end || (*end + 1 != Me7Image::smallFlash && *end + 1 != Me7Image::largeFlash))
        return std::nullopt;
    return *end + 1;
}

// The first and the last word of every program page, added up.
Value programPagesSum(const Me7Image& image) {
    std::uint32_t sum = 0;
    auto addPages = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t page = from; page < to; page += pageSize) {
            const Value pageSum = sumOfWords<2>(image, {page, page + pageSize - 2});
            if (!pageSum)
                return false;
            sum += *pageSum;
        }
        return true;
    };
    if (!addPages(bootPages.firstOffset(), bootPages.lastOffset() + 1) ||
        !addPages(firstPageAfterParameters, image.flashSize()))
        return std::nullopt;
    return sum;
}

} // namespace romsys

bool checkBoot(const Me7Image& image, Findings& findings) {
    using namespace romsys;
    const auto param = findParamPage(image);
    if (!param)
        return false;
    findings.compare(
        Kind::Boot, startupSection, image, startupSumField,
        sumOfWords<2>(image, {startupSection.firstOffset(), startupSection.lastOffset() - 1}));
    findings.compare(Kind::Boot, ByteRange::fromOffsets(0, image.flashSize() - 1), image,
                     pagesSumField, programPagesSum(image));
    findings.compare(
        Kind::Boot, param->range, image, param->sumAt,
        sumOfWords<2>(image, {param->range.firstOffset(), param->range.lastOffset() - 1}));
    return true;
}

// ---------------------------------------------------------------------------
// The multipoint table: entries of 16 bytes, each the first and last
// address of a block, the sum of the block's words and its complement.

namespace multipoint {

constexpr std::int64_t entrySize = 16;
// A run of entries is taken for the table when at least this many of them
// in a row hold a sum with its complement; chance data does not.
constexpr int fewestSoundInARow = 4;
constexpr int mostEntries = 1024;

struct Table {
    std::int64_t at;
    int entries;
};

// The block an entry at `at` names, when it reads as an entry: two flash
// addresses in order, the first at a word, the second at a word's end.
std::optional<ByteRange> blockAt(const Me7Image& image, std::int64_t at) {
    const auto block = flashRangeAt(image, at);
    if (!block || block->firstOffset() % 2 != 0 || block->lastOffset() % 2 != 1 ||
        block->last < block->first)
        return std::nullopt;
    return block;
}

// The longest run of entries through the entry at `at`, in which each
// block begins after the one before it.
Table runThrough(const Me7Image& image, std::int64_t at) {
    Table run{at, 1};
    for (auto block = blockAt(image, at); run.entries < mostEntries;) {
        const auto before = blockAt(image, run.at - entrySize);
        if (!before || before->first >= block->first)
            break;
        block = before;
        run.at -= entrySize;
        ++run.entries;
    }
    for (auto block = blockAt(image, at); run.entries < mostEntries;) {
        const auto after = blockAt(image, run.at + run.entries * entrySize);
        if (!after || after->first <= block->first)
            break;
        block = after;
        ++run.entries;
    }
    return run;
}

int longestSoundRow(const Me7Image& image, const Table& run) {
    int longest = 0;
    for (int entry = 0, row = 0; entry < run.entries; ++entry) {
        row = holdsValueWithComplement(image, run.at + entry * entrySize + 8) ? row + 1 : 0;
        longest = std::max(longest, row);
    }
    return longest;
}

// Every run of entries in the image with enough sound entries in a row,
// the longest first. The runs are walked from each sum kept with its
// complement, few in an image; each run once: an entry inside a run
// already seen starts no other.
std::vector<Table> findTables(const Me7Image& image) {
    std::vector<Table> tables;
    std::array<std::int64_t, entrySize / 2> seenUpTo{}; // per place of a word in an entry
    for (const std::int64_t sumAt : image.survey().complementPairs) {
        const std::int64_t at = sumAt - 8;
        if (at < 0)
            continue;
        std::int64_t& seen = seenUpTo[(at % entrySize) / 2];
        if (at < seen || !blockAt(image, at))
            continue;
        const Table run = runThrough(image, at);
        seen = run.at + run.entries * entrySize;
        if (longestSoundRow(image, run) >= fewestSoundInARow)
            tables.push_back(run);
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const Table& a, const Table& b) { return a.entries > b.entries; });
    return tables;
}

bool entryHolds(const Me7Image& image, std::int64_t at) {
    const Value sum = image.doubleWord(at + 8);
    return sum && image.wordSum(*blockAt(image, at)) == sum;
}

// The table: the longest run of which some entry holds its block's sum. A
// run none of whose sums is right is a look-alike: no tuned file changes
// every block.
std::optional<Table> confirmedTable(const Me7Image& image, const std::vector<Table>& tables) {
    for (const Table& table : tables)
        for (int entry = 0; entry < table.entries; ++entry)
            if (entryHolds(image, table.at + entry * entrySize))
                return table;
    return std::nullopt;
}

bool countsFromZero(const Me7Image& image, const Table& table) {
    const Value firstAddress = image.doubleWord(table.at);
    return firstAddress && *firstAddress < 0x800000;
}

} // namespace multipoint

void checkMultipoint(const Me7Image& image, const multipoint::Table& table, Findings& findings) {
    for (int entry = 0; entry < table.entries; ++entry) {
        const std::int64_t at = table.at + entry * multipoint::entrySize;
        const ByteRange block = *multipoint::blockAt(image, at);
        findings.compareWithComplement(Kind::Multipoint, block, image, at + 8,
                                       image.wordSum(block));
    }
}

// ---------------------------------------------------------------------------
// The main program checksum: a table of the program's ranges, from the
// flash's first byte to its last with the data left out, and the sum of
// their words with its complement 0x20 bytes before the flash's end.

namespace program {

constexpr int fewestRanges = 2;
constexpr int mostRanges = 4;
constexpr std::int64_t sumBeforeFlashEnd = 0x20;

bool isFlashEnd(std::int64_t last) {
    return last + 1 == Me7Image::smallFlash || last + 1 == Me7Image::largeFlash;
}

// The table of ranges at `at`, when it reads as one: ranges in order,
// each from a word to a word's end, the first at the flash's start, the
// last at the end of a flash the units carry, together at least half of
// it. The table, not the file's size, tells the flash.
std::optional<std::vector<ByteRange>> rangesAt(const Me7Image& image, std::int64_t at) {
    std::vector<ByteRange> ranges;
    std::int64_t covered = 0;
    for (int pair = 0; pair < mostRanges; ++pair) {
        const auto range = flashRangeAt(image, at + pair * 8);
        if (!range || range->firstOffset() % 2 != 0 || range->lastOffset() % 2 != 1 ||
            range->last < range->first)
            return std::nullopt;
        if (ranges.empty() ? range->firstOffset() != 0 : range->first <= ranges.back().last)
            return std::nullopt;
        ranges.push_back(*range);
        covered += range->length();
        if (isFlashEnd(range->lastOffset()))
            break;
    }
    if (static_cast<int>(ranges.size()) < fewestRanges || !isFlashEnd(ranges.back().lastOffset()) ||
        covered < (ranges.back().lastOffset() + 1) / 2)
        return std::nullopt;
    return ranges;
}

std::int64_t sumPlace(const std::vector<ByteRange>& ranges) {
    return ranges.back().lastOffset() + 1 - sumBeforeFlashEnd;
}

// A table is the program's when the place it names holds the sum over its
// ranges, or a value with its complement that the sum does not match (the
// program was changed); otherwise it is a look-alike.
bool isConfirmed(const Me7Image& image, const std::vector<ByteRange>& ranges, Value sum) {
    return (sum && image.doubleWord(sumPlace(ranges)) == sum) ||
           holdsValueWithComplement(image, sumPlace(ranges));
}

} // namespace program

// The table is found by its first address, 0x800000 (the word 0x0080 after
// the word 0) or, in an image whose tables may count from 0, 0. Whether it
// was found.
bool checkMainProgram(const Me7Image& image, bool mayCountFromZero, Findings& findings) {
    const auto tryTableAt = [&](std::int64_t at) {
        const auto ranges = program::rangesAt(image, at);
        if (!ranges)
            return false;
        const Value sum =
            sumOverRanges(*ranges, [&](const ByteRange& range) { return image.wordSum(range); });
        if (image.holds(program::sumPlace(*ranges), 8) &&
            !program::isConfirmed(image, *ranges, sum))
            return false;
        findings.compareWithComplement(Kind::MainProgram, envelope(*ranges), image,
                                       program::sumPlace(*ranges), sum);
        return true;
    };
    for (const std::int64_t high : image.survey().flashHighWords)
        if (image.wordAt(high) == 0x0080 && high >= 2 && image.wordAt(high - 2) == 0 &&
            tryTableAt(high - 2))
            return true;
    return mayCountFromZero && image.findWord(0xFFFF, 0x0000, [&](std::int64_t at) {
        return image.doubleWord(at) == 0u && tryTableAt(at);
    });
}

// ---------------------------------------------------------------------------
// The main data checksums: the CRC-32 of each of the calibration data's
// ranges and the byte sum over all of them, with its complement, each
// stored where the routine that checks the data reads it.

// The CRC of each range that the routine compares, going on from the
// pre-block's and the ranges' before it where it has a pre-block; each
// checked where the routine reads it. Whether it found any.
bool checkDataCrcs(const Me7Image& image, const me7::DataRoutine& routine, Findings& findings) {
    Value crc;
    if (routine.preBlock && image.holds(*routine.preBlock))
        crc = crc32(image.bytes(*routine.preBlock));
    const bool chained = routine.preBlock.has_value();
    bool found = false;
    for (std::size_t i = 0; i < routine.ranges.size(); ++i) {
        const ByteRange& range = routine.ranges[i];
        if (!image.holds(range) || (chained && !crc))
            crc = std::nullopt;
        else
            crc = chained ? crc32(*crc, image.bytes(range)) : crc32(image.bytes(range));
        if (const auto place = routine.crcPlaces[i]) {
            findings.compare(Kind::MainDataCrc, range, image, *place, crc);
            found = true;
        }
    }
    return found;
}

bool checkDataSum(const Me7Image& image, const me7::DataRoutine& routine, Findings& findings) {
    if (!routine.sumPlace)
        return false;
    const Value sum =
        sumOverRanges(routine.ranges, [&](const ByteRange& range) { return image.byteSum(range); });
    findings.compareWithComplement(Kind::MainDataChecksum, envelope(routine.ranges), image,
                                   *routine.sumPlace, sum);
    return true;
}

// Whether the data's checks were found: its CRCs, its sum, or both.
bool checkMainData(const Me7Image& image, Findings& findings) {
    const auto routine = me7::readDataRoutine(image);
    if (!routine)
        return false;
    const bool crcs = checkDataCrcs(image, *routine, findings);
    const bool sum = checkDataSum(image, *routine, findings);
    return crcs || sum;
}

// ---------------------------------------------------------------------------
// The RSA signature over the MD5 of the calibration data's ranges, where
// the image's code copies a key.

void checkSignature(const Me7Image& image, Findings& findings) {
    const auto layout = me7::findSignature(image);
    if (!layout)
        return;
    if (layout->ranges.empty()) {
        findings.notFound(Me7Structure::RsaSignature);
        return;
    }
    using me7::SignatureCheck;
    using me7::SignatureLayout;
    const auto result = me7::verifySignature(image, *layout);
    if (image.holds(layout->signatureAt, SignatureLayout::keySize))
        findings.storedIn(Kind::RsaSignature, layout->signatureAt, SignatureLayout::keySize);
    if (image.holds(layout->modulusAt, SignatureLayout::keySize + SignatureLayout::exponentSize))
        findings.storedIn(Kind::RsaSignature, layout->modulusAt,
                          SignatureLayout::keySize + SignatureLayout::exponentSize);
    if (result == SignatureCheck::Matches) {
        findings.passed(Kind::RsaSignature);
        return;
    }
    const Me7Fault fault = result == SignatureCheck::UnusableKey   ? Me7Fault::UnusableKey
                           : result == SignatureCheck::OutsideFile ? Me7Fault::OutsideFile
                                                                   : Me7Fault::WrongValue;
    findings.failed(Kind::RsaSignature, fault, envelope(layout->ranges), std::nullopt, std::nullopt,
                    layout->signatureAt);
}

} // namespace

std::string_view me7ChecksumKindId(Me7ChecksumKind kind) {
    switch (kind) {
    case Kind::Boot:
        return "boot";
    case Kind::MainProgram:
        return "main-program";
    case Kind::Multipoint:
        return "multipoint";
    case Kind::MainDataChecksum:
        return "main-data-checksum";
    case Kind::MainDataCrc:
        return "main-data-crc";
    case Kind::RsaSignature:
        return "rsa-signature";
    }
    return "";
}

std::string_view me7StructureId(Me7Structure structure) {
    switch (structure) {
    case Me7Structure::Boot:
        return "boot";
    case Me7Structure::Multipoint:
        return "multipoint";
    case Me7Structure::MainProgram:
        return "main-program";
    case Me7Structure::MainData:
        return "main-data";
    case Me7Structure::RsaSignature:
        return "rsa-signature";
    }
    return "";
}

Me7ChecksumReport checkMe7Image(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || static_cast<std::int64_t>(bytes.size()) > largestMe7ImageSize)
        return {};
    const Me7Image image(bytes, romsys::flashSizeNamed(bytes).value_or(Me7Image::flashHolding(
                                    static_cast<std::int64_t>(bytes.size()))));
    Findings findings;
    const bool hasBoot = checkBoot(image, findings);
    const auto tables = multipoint::findTables(image);
    // The boot descriptor or the multipoint table tells an ME7 image;
    // the other kinds' tables are looked for only in one.
    if (!hasBoot && tables.empty())
        return {};
    if (!hasBoot)
        findings.notFound(Me7Structure::Boot);
    const auto table = multipoint::confirmedTable(image, tables);
    if (table)
        checkMultipoint(image, *table, findings);
    else
        findings.notFound(Me7Structure::Multipoint);
    // Tables that count from 0 are looked for only where the multipoint
    // table does, or is not found: a search for them costs much in the
    // many zero words of an image.
    const bool mayCountFromZero = !table || multipoint::countsFromZero(image, *table);
    if (!checkMainProgram(image, mayCountFromZero, findings))
        findings.notFound(Me7Structure::MainProgram);
    if (!checkMainData(image, findings))
        findings.notFound(Me7Structure::MainData);
    checkSignature(image, findings);
    return findings.report();
}

} // namespace kvarnol
