#pragma once

#include "engine/InlineStructure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kvarnol {

// How strongly the bytes bear out that a structure (InlineStructure.h) is
// what it reads as, in bits, less what it costs to claim one: what its
// counts and axes would be worth as chance, how smooth its cells are and
// how the bytes after it differ from them, against what readings of the
// same bytes that are no tables look like. Nothing for a reading that the
// bytes rule out: a run of rising values cut into a grid, axes or cells that
// carry one run on, an axis of two-byte values that rises byte by byte too
// or runs into erased flash, counts that stand inside a rising run.
//
// Below `hopeless` a structure is given nothing: no table that stands right
// after another can make up for it (InlineSelection.h).
//
// The readings of one offset come one after another and share their
// axes: what the weighing asks of an axis (whether the bytes rule it out,
// whether the value after it carries its run on) is worked out once for
// the readings of one first axis, and once for those of one second axis.
class ReadingWeigher {
public:
    explicit ReadingWeigher(std::span<const std::uint8_t> image) : image_(image) {}

    std::optional<double> evidenceOf(const InlineStructure& structure, double hopeless);

    struct AxisFacts {
        bool ruledOut = false;
        bool runGoesOn = false;
    };

private:
    // The facts of the axis last asked for in one place of the readings.
    struct KnownAxis {
        InlineAxis axis;
        ByteOrder order = ByteOrder::littleEndian;
        AxisFacts facts;
        bool known = false;
    };

    AxisFacts factsOf(const InlineAxis& axis, ByteOrder order, KnownAxis& known) const;

    std::span<const std::uint8_t> image_;
    KnownAxis first_;
    KnownAxis second_;
};

} // namespace kvarnol
