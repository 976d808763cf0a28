#pragma once

#include "engine/BlockAtHand.h"
#include "engine/DigitRuns.h"
#include "engine/FirmwareNumbers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kvarnol {

// Finds the numbers of a file (FirmwareNumbers.h) while a scan reads it:
// it is given each stretch of the file in turn and looks closely only
// where six digits stand in a row. The bytes around such a place come from
// the block at hand, or are read again from the same open file.
//
// Where a file holds several candidates, the numbers of its identification
// block win: a hardware number directly followed by its software number,
// twenty digits as Bosch units keep them in their identification block
// (text may run on right after them), wins over numbers that stand alone
// (those are also found in lists, such as the hardware a calibration
// supports) and over a software number followed by its calibration name;
// otherwise the first hardware number and the first software number of
// the file.
// Of several part number blocks, the first.
class NumberReader {
public:
    explicit NumberReader(const BlockAtHand& file);

    // The next stretch of the file, beginning at the 0-based `offset`.
    void read(std::span<const std::uint8_t> bytes, std::int64_t offset);

    // Nothing later in the file can change the numbers any more.
    bool settled() const { return pair_ && block_; }

    FirmwareNumbers numbers() const;
    // Where each of numbers() stands in the file.
    FirmwareNumberPlaces places() const;

private:
    // A number's text and the place of its field.
    struct Placed {
        std::string text;
        NumberPlace place;
    };
    struct Pair {
        Placed hardware;
        Placed software;
    };
    struct Block {
        Placed part;
        Placed component;
        Placed version;
    };
    class Around;

    // What counts of each field, in the order of firmwareNumberFields;
    // nothing for a number not found.
    std::array<const Placed*, firmwareNumberFields.size()> counted() const;

    void lookAround(std::int64_t sixthDigit);
    void considerRun(const Around& around, std::int64_t first, std::int64_t end);
    void considerLoneNumber(const Around& around, std::int64_t first, std::int64_t end);

    const BlockAtHand& file_;
    DigitRuns digitRuns_;
    std::int64_t lookedUpTo_ = 0; // the runs before this offset are done
    std::vector<std::uint8_t> spare_;

    std::optional<Pair> pair_;
    std::optional<Placed> hardware_; // standing alone
    std::optional<Placed> software_;
    std::optional<Block> block_;
};

} // namespace kvarnol
