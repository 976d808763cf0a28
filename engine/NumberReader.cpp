#include "engine/NumberReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kvarnol {

namespace {

constexpr std::int64_t numberLength = 10;
constexpr std::array<std::string_view, 2> hardwarePrefixes{"0261", "0281"};
constexpr std::array<std::string_view, 2> softwarePrefixes{"1037", "1039"};

// Digits that may run on from a hardware and software number pair into the
// text after it, "02612078811037368604" "4.1.3": at most two, then a letter
// or a dot.
constexpr std::int64_t longestDigitsIntoText = 2;

// The calibration name that may directly follow a software number,
// "1037530725" "P785E82A": a capital letter, then capitals and digits, four
// to twelve characters holding a digit.
constexpr std::int64_t shortestCalibrationName = 4;
constexpr std::int64_t longestCalibrationName = 12;

// A part number of the carmaker's block, in one of two forms. The carmaker's
// own: a group of three letters or digits, six digits, and up to three
// letters, "06A906032HJ". Another maker's: six digits or more, then digits
// and capitals, 9 to 12 characters in all, "006410010A0".
constexpr std::int64_t partGroup = 3;
constexpr std::int64_t partDigits = 6;
constexpr std::int64_t longestPartSuffix = 3;
constexpr std::int64_t shortestPart = 9;
constexpr std::int64_t longestPart = 12;

// How far around the sixth digit of a run the numbers may reach: back to
// the byte before a part number whose group is three digits, forward past
// the end of the longest block (the MED17 layout below) whose part number
// begins with its digits.
constexpr std::int64_t reachBack = 16;
constexpr std::int64_t reachForward = 64;

bool isDigit(std::uint8_t byte) {
    return byte >= '0' && byte <= '9';
}
bool isCapital(std::uint8_t byte) {
    return byte >= 'A' && byte <= 'Z';
}
bool isCapitalOrDigit(std::uint8_t byte) {
    return isDigit(byte) || isCapital(byte);
}
bool isLetterOrDigit(std::uint8_t byte) {
    return isCapitalOrDigit(byte) || (byte >= 'a' && byte <= 'z');
}
bool isPrintable(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x7E;
}
bool isBlank(std::uint8_t byte) {
    return byte == ' ';
}
bool isNotBlank(std::uint8_t byte) {
    return byte != ' ';
}

// The place of the bytes from the 0-based `from` up to but not including `to`.
NumberPlace placeOf(std::int64_t from, std::int64_t to) {
    return {from + 1, to};
}

std::string trimmedAtTheEnd(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The fields of a carmaker's block after its part number, each of a fixed
// width; the block ends with a field that no letter or digit follows.
enum class Field {
    component, // text, the first character not blank: the component shown
    text,      // the same form, not shown
    blank,
    version,    // four digits, or a capital and three digits: "0002", "V003"
    engineCode, // a capital, two capitals or digits, and one more or a blank
};
struct FieldOfBlock {
    Field kind;
    std::int64_t width;
};
struct BlockLayout {
    std::int64_t partField; // the part number padded with blanks
    std::span<const FieldOfBlock> fields;
};

// ME7 and the units before it: the part number padded to 12 characters,
// the component padded to 20, and the version:
// "06A906032HJ 1.8L R4/5VT         0002".
constexpr std::array<FieldOfBlock, 2> me7Fields{{{Field::component, 20}, {Field::version, 4}}};
// MED17: the software part number padded to 13 characters, the version, the
// system padded to 20 ("MED 17.1.62"), the engine padded to 20 ("R5 2.5l
// TFSI", what the car's diagnostics show as the component) and the engine
// code ("DNWA"), each after a blank.
constexpr std::array<FieldOfBlock, 7> me17Fields{{{Field::version, 4},
                                                  {Field::blank, 1},
                                                  {Field::text, 20},
                                                  {Field::blank, 1},
                                                  {Field::component, 20},
                                                  {Field::blank, 1},
                                                  {Field::engineCode, 4}}};
constexpr std::array<BlockLayout, 2> blockLayouts{{{12, me7Fields}, {13, me17Fields}}};

struct PartNumber {
    std::int64_t begin;
    std::int64_t end; // the byte after its last character
};

} // namespace

// The bytes around a run of digits, by their 0-based offsets in the file.
// Outside them lies no byte: there the file ends, or a run too long for a
// number has been cut off.
class NumberReader::Around {
public:
    Around(std::span<const std::uint8_t> bytes, std::int64_t begin)
        : bytes_(bytes), begin_(begin) {}

    std::int64_t begin() const { return begin_; }
    std::int64_t end() const { return begin_ + static_cast<std::int64_t>(bytes_.size()); }

    std::optional<std::uint8_t> at(std::int64_t offset) const {
        if (offset < begin() || offset >= end())
            return std::nullopt;
        return bytes_[static_cast<std::size_t>(offset - begin_)];
    }

    bool all(std::int64_t from, std::int64_t to, bool (*test)(std::uint8_t)) const {
        for (std::int64_t offset = from; offset < to; ++offset) {
            const auto byte = at(offset);
            if (!byte || !test(*byte))
                return false;
        }
        return true;
    }

    // A field ends where no letter or digit follows: a number inside a
    // longer word is no number.
    bool boundaryAt(std::int64_t offset) const {
        const auto byte = at(offset);
        return !byte || !isLetterOrDigit(*byte);
    }

    std::string text(std::int64_t from, std::int64_t to) const {
        std::string text;
        for (std::int64_t offset = from; offset < to; ++offset)
            text += static_cast<char>(*at(offset));
        return text;
    }

    bool startsWithOneOf(std::int64_t offset, std::span<const std::string_view> prefixes) const {
        return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) {
            return text(offset, offset + static_cast<std::int64_t>(prefix.size())) == prefix;
        });
    }

    // The forms of the numbers in these bytes (a run of digits goes from
    // `first` up to but not including `end`).
    bool calibrationNameAt(std::int64_t name) const;
    std::optional<Pair> pairAt(std::int64_t first, std::int64_t end) const;
    std::optional<Block> blockAround(std::int64_t first, std::int64_t end) const;

private:
    std::optional<PartNumber> carmakersPart(std::int64_t end) const;
    std::optional<PartNumber> digitsFirstPart(std::int64_t first, std::int64_t end) const;
    std::optional<Block> blockOfLayout(const PartNumber& part, const BlockLayout& layout) const;
    bool fieldHoldsItsForm(std::int64_t from, const FieldOfBlock& field) const;

    std::span<const std::uint8_t> bytes_;
    std::int64_t begin_;
};

NumberReader::NumberReader(const BlockAtHand& file) : file_(file) {}

void NumberReader::read(std::span<const std::uint8_t> bytes, std::int64_t offset) {
    digitRuns_.find(bytes, [&](std::size_t index) {
        const std::int64_t sixthDigit = offset + static_cast<std::int64_t>(index);
        if (sixthDigit >= lookedUpTo_)
            lookAround(sixthDigit);
    });
}

// A run of digits is taken in whole, once: from its first digit to the
// byte after its last.
void NumberReader::lookAround(std::int64_t sixthDigit) {
    const std::int64_t begin = std::max<std::int64_t>(0, sixthDigit - reachBack);
    const std::int64_t end = std::min(file_.size(), sixthDigit + reachForward);
    const Around around(file_.bytesAt(begin, end, spare_), begin);
    std::int64_t first = sixthDigit - (DigitRuns::shortestRun - 1);
    while (first > begin && isDigit(*around.at(first - 1)))
        --first;
    std::int64_t last = sixthDigit + 1;
    while (last < end && isDigit(*around.at(last)))
        ++last;
    lookedUpTo_ = last;
    const bool longerThanAnyNumber =
        (first == begin && begin > 0) || (last == end && end < file_.size());
    if (!longerThanAnyNumber)
        considerRun(around, first, last);
}

void NumberReader::considerRun(const Around& around, std::int64_t first, std::int64_t end) {
    if (around.boundaryAt(first - 1)) {
        if (end - first == numberLength)
            considerLoneNumber(around, first, end);
        if (!pair_)
            pair_ = around.pairAt(first, end);
    }
    if (!block_)
        block_ = around.blockAround(first, end);
}

// Ten digits that no letter or digit follows; a software number may also be
// followed directly by its calibration name, as EDC17 units keep it.
void NumberReader::considerLoneNumber(const Around& around, std::int64_t first, std::int64_t end) {
    const bool standsApart = around.boundaryAt(end);
    const Placed number{around.text(first, end), placeOf(first, end)};
    if (!hardware_ && standsApart && around.startsWithOneOf(first, hardwarePrefixes))
        hardware_ = number;
    if (!software_ && (standsApart || around.calibrationNameAt(end)) &&
        around.startsWithOneOf(first, softwarePrefixes))
        software_ = number;
}

// "P785E82A", up to a byte that is no letter or digit.
bool NumberReader::Around::calibrationNameAt(std::int64_t name) const {
    std::int64_t end = name;
    while (end - name <= longestCalibrationName && at(end) && isLetterOrDigit(*at(end)))
        ++end;
    const std::int64_t length = end - name;
    return length >= shortestCalibrationName && length <= longestCalibrationName &&
           all(name, name + 1, isCapital) && all(name, end, isCapitalOrDigit) &&
           !all(name, end, isCapital);
}

// A hardware number directly followed by its software number. The digits
// of the text that may run on after them are part of the run: at most two,
// followed by a letter or a dot ("4.1.3"), so that a longer run of digits
// holds no pair.
std::optional<NumberReader::Pair> NumberReader::Around::pairAt(std::int64_t first,
                                                               std::int64_t end) const {
    const std::int64_t digitsIntoText = end - first - 2 * numberLength;
    if (digitsIntoText < 0 || digitsIntoText > longestDigitsIntoText)
        return std::nullopt;
    const auto textBegins = [](std::uint8_t byte) { return byte == '.' || isLetterOrDigit(byte); };
    if (digitsIntoText > 0 && !all(end, end + 1, textBegins))
        return std::nullopt;
    const std::int64_t software = first + numberLength;
    if (!startsWithOneOf(first, hardwarePrefixes) || !startsWithOneOf(software, softwarePrefixes))
        return std::nullopt;
    const std::int64_t softwareEnd = software + numberLength;
    return Pair{{text(first, software), placeOf(first, software)},
                {text(software, softwareEnd), placeOf(software, softwareEnd)}};
}

// The block whose part number holds the digits from `first` to `end`, in
// either form of part number and either layout.
std::optional<NumberReader::Block> NumberReader::Around::blockAround(std::int64_t first,
                                                                     std::int64_t end) const {
    for (const auto& part : {carmakersPart(end), digitsFirstPart(first, end)}) {
        if (!part)
            continue;
        for (const BlockLayout& layout : blockLayouts)
            if (auto block = blockOfLayout(*part, layout))
                return block;
    }
    return std::nullopt;
}

// "06A906032HJ": the six digits end at `end`.
std::optional<PartNumber> NumberReader::Around::carmakersPart(std::int64_t end) const {
    const std::int64_t part = end - partDigits - partGroup;
    if (!boundaryAt(part - 1) || !all(part, part + partGroup, isCapitalOrDigit) ||
        !all(part + partGroup, end, isDigit))
        return std::nullopt;
    std::int64_t suffixEnd = end;
    while (suffixEnd < end + longestPartSuffix && at(suffixEnd) && isCapital(*at(suffixEnd)))
        ++suffixEnd;
    return PartNumber{part, suffixEnd};
}

// "006410010A0": the digits from `first` to `end` begin the part number.
std::optional<PartNumber> NumberReader::Around::digitsFirstPart(std::int64_t first,
                                                                std::int64_t end) const {
    if (end - first < partDigits || end - first > longestPart || !boundaryAt(first - 1))
        return std::nullopt;
    std::int64_t partEnd = end;
    while (partEnd < first + longestPart && at(partEnd) && isCapitalOrDigit(*at(partEnd)))
        ++partEnd;
    if (partEnd - first < shortestPart)
        return std::nullopt;
    return PartNumber{first, partEnd};
}

// The part number padded with blanks to its field, then the fields of the
// layout; no letter or digit after the last.
std::optional<NumberReader::Block>
NumberReader::Around::blockOfLayout(const PartNumber& part, const BlockLayout& layout) const {
    std::int64_t offset = part.begin + layout.partField;
    if (part.end > offset || !all(part.end, offset, isBlank))
        return std::nullopt;
    Block block{{text(part.begin, part.end), placeOf(part.begin, offset)}, {}, {}};
    for (const FieldOfBlock& field : layout.fields) {
        const std::int64_t end = offset + field.width;
        if (!fieldHoldsItsForm(offset, field))
            return std::nullopt;
        if (field.kind == Field::component)
            block.component = {trimmedAtTheEnd(text(offset, end)), placeOf(offset, end)};
        if (field.kind == Field::version)
            block.version = {text(offset, end), placeOf(offset, end)};
        offset = end;
    }
    if (!boundaryAt(offset))
        return std::nullopt;
    return block;
}

bool NumberReader::Around::fieldHoldsItsForm(std::int64_t from, const FieldOfBlock& field) const {
    const std::int64_t end = from + field.width;
    switch (field.kind) {
    case Field::component:
    case Field::text:
        return all(from, from + 1, isNotBlank) && all(from, end, isPrintable);
    case Field::blank:
        return all(from, end, isBlank);
    case Field::version:
        return (all(from, from + 1, isDigit) || all(from, from + 1, isCapital)) &&
               all(from + 1, end, isDigit);
    case Field::engineCode:
        return all(from, from + 1, isCapital) && all(from + 1, end - 1, isCapitalOrDigit) &&
               (all(end - 1, end, isCapitalOrDigit) || all(end - 1, end, isBlank));
    }
    return false;
}

std::array<const NumberReader::Placed*, firmwareNumberFields.size()> NumberReader::counted() const {
    const auto ifFound = [](const std::optional<Placed>& number) {
        return number ? &*number : nullptr;
    };
    const Placed* hardware = pair_ ? &pair_->hardware : ifFound(hardware_);
    const Placed* software = pair_ ? &pair_->software : ifFound(software_);
    if (!block_)
        return {hardware, software, nullptr, nullptr, nullptr};
    return {hardware, software, &block_->part, &block_->component, &block_->version};
}

FirmwareNumbers NumberReader::numbers() const {
    FirmwareNumbers numbers;
    const auto found = counted();
    for (std::size_t field = 0; field < found.size(); ++field)
        if (found[field])
            numbers.*firmwareNumberFields[field].value = found[field]->text;
    return numbers;
}

FirmwareNumberPlaces NumberReader::places() const {
    FirmwareNumberPlaces places;
    const auto found = counted();
    for (std::size_t field = 0; field < found.size(); ++field)
        if (found[field])
            places.*firmwareNumberFields[field].place = found[field]->place;
    return places;
}

} // namespace kvarnol
