#pragma once

#include "engine/ByteRange.h"
#include "engine/ControlUnitType.h"
#include "engine/FileLayer.h"
#include "engine/FirmwareNumbers.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace kvarnol {

// One identification found in a file.
struct Match {
    std::int64_t markerPosition; // 1-based position of the marker's first byte
    // The identification window, clamped to the file; its last byte is
    // before its first when no byte of it lies in the file.
    ByteRange window;
    std::string text; // the window's identification characters (IdCharTable)
    // The bytes of the window from the first that gives a character of
    // `text` to the last; the last is before the first when none does. The
    // window is wider than the text it holds, and its other bytes may be
    // anything, such as calibration data placed in free space after the text.
    ByteRange textBytes = {0, -1};
};

// Every match of one type, in file order.
struct TypeMatches {
    ControlUnitType type;
    std::vector<Match> matches;
};

// What a scan tells while it runs. Each call comes in file order.
class ScanListener {
public:
    virtual ~ScanListener() = default;

    // Byte `position` (1, 1001, 2001 ...) is being examined by some type as
    // a possible first marker byte. A byte that every type still scanning
    // reads as a second or third marker byte is not told.
    virtual void progress(std::int64_t /*position*/) {}
    // Type number `type` (its place in the types scanned for) has found its
    // marker; the identification window is read next.
    virtual void markerFound(std::size_t /*type*/, std::int64_t /*markerPosition*/) {}
    // The identification behind that marker.
    virtual void matchRead(std::size_t /*type*/, const Match& /*match*/) {}
    // Every type scanned for has stopped before the file's end: what the
    // reading reads on is for the file's numbers and checksums alone.
    virtual void everyTypeStopped() {}
    // Looked at before each block of the file is read: a stop requested
    // ends the scan with ScanStopped, so that a scan of a large file can be
    // given up at once.
    virtual std::stop_token stopToken() const { return {}; }
};

// The scan ended because its listener asked it to stop.
class ScanStopped : public std::exception {
public:
    const char* what() const noexcept override { return "the scan was stopped"; }
};

// Reads `file`, which had `size` bytes when it was opened, once from its
// first byte, and finds for each of `types` exactly the matches that a scan
// for that type alone finds:
//  - every byte is examined once per type: a byte that fails as a type's
//    second or third marker byte is used up for that type and not tried as
//    its first one, so a type's matches never overlap;
//  - a type that does not scan on after a match stops at its first match,
//    while the others go on; the reading ends when every type has stopped;
//  - the identification window is clamped to the file, and its bytes come
//    from the same open file.
// Every failure to read raises IoError, also a file that has become shorter
// than `size` meanwhile ("Read beyond end of file"). Progress is worked out
// only when `listener` is given.
std::vector<TypeMatches> scanFile(InputFile& file, std::int64_t size,
                                  std::span<const ControlUnitType> types,
                                  ScanListener* listener = nullptr);

// What one reading of a file found: the matches of each type scanned for,
// in the order of the types, the numbers of the file and where it keeps
// them.
struct ScanResult {
    std::vector<TypeMatches> matches;
    FirmwareNumbers numbers;
    FirmwareNumberPlaces numberPlaces;
};

// As scanFile, and in the same reading the file's numbers
// (FirmwareNumbers.h, NumberReader.h). The reading goes on after every
// type has stopped until the numbers are settled or the file ends; the
// listener hears only of the types. With no type, it reads the numbers.
ScanResult scanFileWithNumbers(InputFile& file, std::int64_t size,
                               std::span<const ControlUnitType> types,
                               ScanListener* listener = nullptr);

// The scan of scanFile and scanFileWithNumbers, handed the file's bytes
// block by block by whoever reads the file: a reading that serves more than
// the scan (compareFiles in FileDifference.h) reads each file once for
// everything.
class BlockScan {
public:
    BlockScan(InputFile& file, std::int64_t size, std::span<const ControlUnitType> types,
              ScanListener* listener = nullptr);
    ~BlockScan();
    BlockScan(const BlockScan&) = delete;
    BlockScan& operator=(const BlockScan&) = delete;

    // Finds the file's numbers too, as scanFileWithNumbers does; before the
    // first block.
    void readNumbers();
    // Ends the scan with ScanStopped when a stop of its listener's is
    // requested; the reader asks before it reads each block.
    void stopIfAsked();
    // Whether the scan wants the file's next bytes: the file has bytes left,
    // and some type is still scanning or the numbers are not settled.
    bool needsMore() const;
    // Examines `block`, the bytes that follow those handed over before (the
    // file's first ones at first), no more than the file has left. A window
    // or number that the block does not hold is read from `file`.
    void examine(std::span<const std::uint8_t> block);
    // The reading found the file shorter than `size`: tells the progress at
    // the first byte missing, as scanFile does, and raises IoError ("Read
    // beyond end of file").
    [[noreturn]] void endedEarly();
    // What the scan found, once it needs no more.
    ScanResult takeResult();

private:
    class Scan;
    std::unique_ptr<Scan> scan_;
};

// The matches of the first type, in the unknown-type retry's order (up the
// drop-down's list), that yielded any; nothing when none did.
const TypeMatches* firstTypeThatYields(const std::vector<TypeMatches>& found);

// The types that yielded, in the order they were scanned for.
std::vector<TypeMatches> everyTypeThatYields(const std::vector<TypeMatches>& found);

} // namespace kvarnol
