#include "engine/Scan.h"
#include "engine/ByteSearch.h"
#include "engine/ForwardReader.h"
#include "engine/IdCharTable.h"
#include "engine/IoError.h"
#include "engine/NumberReader.h"

#include <algorithm>

namespace kvarnol {

namespace {

constexpr std::int64_t progressInterval = 1000;

// Where one type stands: how many bytes of its marker it has just seen
// (0 while it awaits a first marker byte), and whether it has stopped.
struct TypeScan {
    int markerBytesSeen = 0;
    bool stopped = false;
};

} // namespace

// One reading of a file for every type at once. Every type is a small
// state machine over the same bytes, stepped one byte at a time where it
// matters and jumped over where it provably does not.
//
// Where every type awaits a first marker byte, a first marker byte that is
// not followed by the second of its type nor by any first marker byte
// cannot begin a match: its type uses up the byte after it and awaits a
// first marker byte again behind that, while the other types never left
// that state. So the scan jumps to the next first marker byte followed by a
// second or a first marker byte (findLeadPair), and steps from there until
// every type awaits a first marker byte again.
class BlockScan::Scan {
public:
    Scan(InputFile& file, std::int64_t size, std::span<const ControlUnitType> types,
         ScanListener* listener)
        : size_(size), types_(types), listener_(listener), block_(file, size),
          states_(types.size()), scanning_(types.size()) {
        for (const ControlUnitType& type : types)
            found_.push_back({type, {}});
        collectMarkerBytes();
    }

    void readNumbers() { numbers_.emplace(block_); }

    bool needsMore() const {
        return handedOver_ < size_ && (scanning_ > 0 || (numbers_ && !numbers_->settled()));
    }

    void stopIfAsked() {
        if (listener_ && listener_->stopToken().stop_requested())
            throw ScanStopped();
    }

    // The types examine the block until they have all stopped; the numbers
    // are read in all of it until they are settled: no later number can
    // change them.
    void examineBlock(std::span<const std::uint8_t> block) {
        const std::int64_t begin = handedOver_;
        block_.set(block, begin);
        handedOver_ += static_cast<std::int64_t>(block.size());
        if (scanning_ > 0)
            examine(block, begin + 1);
        if (numbers_ && !numbers_->settled())
            numbers_->read(block, begin);
    }

    [[noreturn]] void endedEarly() {
        if (scanning_ > 0)
            tellProgressAt(handedOver_ + 1);
        throw IoError::readBeyondEndOfFile();
    }

    ScanResult takeResult() {
        if (!numbers_)
            return {std::move(found_), {}, {}};
        return {std::move(found_), numbers_->numbers(), numbers_->places()};
    }

private:
    bool everyTypeAwaitsFirstMarkerByte() const { return midMarker_ == 0; }
    bool someTypeAwaitsFirstMarkerByte() const { return scanning_ > midMarker_; }

    // The marker bytes that the jumps look out for, of the types still
    // scanning.
    void collectMarkerBytes() {
        leadPairs_.clear();
        for (std::size_t type = 0; type < types_.size(); ++type) {
            const Marker& marker = types_[type].marker;
            if (states_[type].stopped || !marker[0])
                continue;
            leadPairs_.addLead(*marker[0]);
            if (marker[1])
                leadPairs_.addFollower(*marker[1]);
        }
        sharedFirstByte_ = sharedFirstMarkerByte();
    }

    // The first marker byte of every type still scanning, if they all have
    // the same one.
    std::optional<std::uint8_t> sharedFirstMarkerByte() const {
        std::optional<std::uint8_t> shared;
        bool firstSeen = false;
        for (std::size_t type = 0; type < types_.size(); ++type) {
            if (states_[type].stopped)
                continue;
            const auto first = types_[type].marker[0];
            if (firstSeen && first != shared)
                return std::nullopt;
            shared = first;
            firstSeen = true;
        }
        return shared;
    }

    // Examines `bytes`, the first of them at the 1-based `position`, until
    // they are used up or every type has stopped. Returns how many it examined.
    std::size_t examine(std::span<const std::uint8_t> bytes, std::int64_t position) {
        std::size_t offset = 0;
        while (offset < bytes.size() && scanning_ > 0) {
            if (everyTypeAwaitsFirstMarkerByte()) {
                const std::size_t passed = findLeadPair(bytes.subspan(offset), leadPairs_);
                tellProgressInJump(bytes, position, offset, offset + passed);
                offset += passed;
                if (offset == bytes.size())
                    break;
            }
            const std::int64_t at = position + static_cast<std::int64_t>(offset);
            tellProgressAt(at);
            examineByte(bytes[offset], at);
            ++offset;
        }
        return offset;
    }

    void examineByte(std::uint8_t byte, std::int64_t position) {
        for (std::size_t type = 0; type < types_.size(); ++type)
            if (!states_[type].stopped)
                advance(type, byte, position);
    }

    // One byte for one type. A byte that fails as its second or third marker
    // byte is used up: the type next examines the byte after it.
    void advance(std::size_t type, std::uint8_t byte, std::int64_t position) {
        TypeScan& state = states_[type];
        const Marker& marker = types_[type].marker;
        switch (state.markerBytesSeen) {
        case 0:
            if (marker[0] == byte) {
                state.markerBytesSeen = 1;
                ++midMarker_;
            }
            return;
        case 1:
            if (marker[1] == byte) {
                state.markerBytesSeen = 2;
                return;
            }
            break;
        default:
            if (marker[2] == byte) {
                state.markerBytesSeen = 0;
                --midMarker_;
                recordMatch(type, position - 2);
                return;
            }
            break;
        }
        state.markerBytesSeen = 0;
        --midMarker_;
    }

    void recordMatch(std::size_t type, std::int64_t markerPosition) {
        if (listener_)
            listener_->markerFound(type, markerPosition);
        Match match = readMatch(types_[type], markerPosition);
        if (listener_)
            listener_->matchRead(type, match);
        found_[type].matches.push_back(std::move(match));
        if (!types_[type].scansOnAfterMatch)
            stop(type);
    }

    void stop(std::size_t type) {
        states_[type].stopped = true;
        --scanning_;
        collectMarkerBytes();
        if (scanning_ == 0 && listener_)
            listener_->everyTypeStopped();
    }

    // The window is clamped to the file: a marker near either end gives the
    // part of its window that lies in the file, and the scan goes on to the
    // markers after it.
    Match readMatch(const ControlUnitType& type, std::int64_t markerPosition) {
        const std::int64_t windowStart = markerPosition - type.backOffset; // 0-based
        const std::int64_t begin = std::clamp<std::int64_t>(windowStart, 0, size_);
        const std::int64_t end =
            std::clamp<std::int64_t>(windowStart + type.windowLength, begin, size_);
        const auto window = windowBytes(begin, end);
        Match match{markerPosition, begin + 1, end, identificationText(window)};
        const auto first = std::find_if(window.begin(), window.end(), givesIdentificationCharacter);
        const auto last =
            std::find_if(window.rbegin(), window.rend(), givesIdentificationCharacter);
        match.textBytes = {begin + 1 + (first - window.begin()), end - (last - window.rbegin())};
        return match;
    }

    std::span<const std::uint8_t> windowBytes(std::int64_t begin, std::int64_t end) {
        return block_.bytesAt(begin, end, window_);
    }

    // Progress at `position`, if it is a progress point and some type
    // examines it as a possible first marker byte.
    void tellProgressAt(std::int64_t position) {
        if (!listener_ || position != nextProgressPoint_)
            return;
        if (someTypeAwaitsFirstMarkerByte())
            listener_->progress(position);
        nextProgressPoint_ += progressInterval;
    }

    // Progress for the progress points among bytes[from, to), jumped over
    // with every type awaiting a first marker byte at `from`; bytes[0] is at
    // `position`. Inside a jump a type reads a byte as its second marker byte
    // exactly when the byte before it is its first marker byte, so a point is
    // left out only when that byte is the first marker byte of every type.
    void tellProgressInJump(std::span<const std::uint8_t> bytes, std::int64_t position,
                            std::size_t from, std::size_t to) {
        if (!listener_)
            return;
        const std::int64_t last = position + static_cast<std::int64_t>(to) - 1;
        for (; nextProgressPoint_ <= last; nextProgressPoint_ += progressInterval) {
            const auto at = static_cast<std::size_t>(nextProgressPoint_ - position);
            if (at == from || !sharedFirstByte_ || bytes[at - 1] != *sharedFirstByte_)
                listener_->progress(nextProgressPoint_);
        }
    }

    std::int64_t size_;
    std::span<const ControlUnitType> types_;
    ScanListener* listener_;
    BlockAtHand block_;
    std::int64_t handedOver_ = 0; // bytes of the file handed to the scan so far
    std::vector<TypeScan> states_;
    std::vector<TypeMatches> found_;
    LeadPairs leadPairs_;
    std::optional<std::uint8_t> sharedFirstByte_;
    std::vector<std::uint8_t> window_;
    std::optional<NumberReader> numbers_;
    std::size_t scanning_;      // types that have not stopped
    std::size_t midMarker_ = 0; // types that have seen part of their marker
    std::int64_t nextProgressPoint_ = 1;
};

BlockScan::BlockScan(InputFile& file, std::int64_t size, std::span<const ControlUnitType> types,
                     ScanListener* listener)
    : scan_(std::make_unique<Scan>(file, size, types, listener)) {}

BlockScan::~BlockScan() = default;

void BlockScan::readNumbers() {
    scan_->readNumbers();
}

void BlockScan::stopIfAsked() {
    scan_->stopIfAsked();
}

bool BlockScan::needsMore() const {
    return scan_->needsMore();
}

void BlockScan::examine(std::span<const std::uint8_t> block) {
    scan_->examineBlock(block);
}

void BlockScan::endedEarly() {
    scan_->endedEarly();
}

ScanResult BlockScan::takeResult() {
    return scan_->takeResult();
}

namespace {

// The scan fed by a reader of its own, for as long as it needs bytes.
ScanResult readThrough(InputFile& file, std::int64_t size, BlockScan& scan) {
    ForwardReader reader(file, size);
    while (scan.needsMore()) {
        scan.stopIfAsked();
        const auto bytes = reader.buffered();
        if (bytes.empty()) // the file has become shorter than it was
            scan.endedEarly();
        scan.examine(bytes);
        reader.consume(bytes.size());
    }
    return scan.takeResult();
}

} // namespace

std::vector<TypeMatches> scanFile(InputFile& file, std::int64_t size,
                                  std::span<const ControlUnitType> types, ScanListener* listener) {
    BlockScan scan(file, size, types, listener);
    return readThrough(file, size, scan).matches;
}

ScanResult scanFileWithNumbers(InputFile& file, std::int64_t size,
                               std::span<const ControlUnitType> types, ScanListener* listener) {
    BlockScan scan(file, size, types, listener);
    scan.readNumbers();
    return readThrough(file, size, scan);
}

const TypeMatches* firstTypeThatYields(const std::vector<TypeMatches>& found) {
    for (const ControlUnitType& type : typesInRetryOrder)
        for (const TypeMatches& ofType : found)
            if (ofType.type.id == type.id && !ofType.matches.empty())
                return &ofType;
    return nullptr;
}

std::vector<TypeMatches> everyTypeThatYields(const std::vector<TypeMatches>& found) {
    std::vector<TypeMatches> yielded;
    std::copy_if(found.begin(), found.end(), std::back_inserter(yielded),
                 [](const TypeMatches& ofType) { return !ofType.matches.empty(); });
    return yielded;
}

} // namespace kvarnol
