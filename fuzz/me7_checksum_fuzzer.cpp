// Fuzzes the check of ME7 checksums where it reads the image's own tables
// and code: the input changes a valid built image, signed
// (tests/support/Me7ImageBuilder), in its tables, its code, its stored
// values and its signature's key, or is a whole file of its own, and the
// check must answer without a sanitizer's report and keep its promises.
//
// The input: byte 0 picks the image. Bit 7 set: the rest of the input is
// the file. Otherwise bit 0 picks 512 KiB (set) or 1 MiB, and bit 1 cuts
// the image at the length in bytes 1 to 3 (low byte first). Then patches
// follow to the end, each an area (1 byte, see `areas`), an offset in it
// (2 bytes, low byte first), a count (1 byte, at most 16) and that many
// bytes, which overwrite the image there.

#include "Me7ImageBuilder.h"
#include "engine/Me7Checksums.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    me7test::Me7Layout layout;
    Bytes bytes;
};

const Image& validImage(std::int64_t flashSize) {
    static const auto make = [](std::int64_t size) {
        const me7test::Me7ImageOptions options{.flashSize = size, .signature = true};
        return Image{me7test::me7Layout(options), me7test::buildMe7Image(options)};
    };
    static const Image small = make(512 * 1024);
    static const Image large = make(1024 * 1024);
    return flashSize == small.layout.size ? small : large;
}

// Where a patch lands: the first byte of each area the check reads tables
// or values from, and the whole image by 16 bytes.
std::int64_t areaStart(const me7test::Me7Layout& layout, std::uint8_t area, std::uint16_t offset) {
    const std::int64_t starts[] = {
        layout.romsys,        layout.multipointTableAt,   layout.programTableAt,
        layout.dataRoutineAt, layout.keyCopiesAt,         layout.dataCrcAt.front(),
        layout.dataSumAt,     layout.programSumAt,        layout.paramSumAt,
        layout.signatureAt,   layout.signedRangesTableAt, layout.modulusAt,
    };
    constexpr auto areas = std::size(starts);
    if (area % (areas + 1) == areas)
        return std::int64_t{offset} * 16;
    return starts[area % (areas + 1)] + offset % 1024;
}

[[noreturn]] void broken(const std::string& promise) {
    std::fprintf(stderr, "broken: %s\n", promise.c_str());
    std::abort();
}

void holdPromises(const kvarnol::Me7ChecksumReport& report, std::int64_t size) {
    if (!report.wasChecked() && (report.checked != 0 || !report.failures.empty()))
        broken("a file not checked has no checks");
    if (static_cast<std::size_t>(report.checked) < report.failures.size())
        broken("every failure is a checked checksum");
    if (!std::is_sorted(report.kindsFound.begin(), report.kindsFound.end()))
        broken("the kinds in their order");
    if (!report.wasChecked() && !report.notFound.empty())
        broken("a file not checked misses nothing");
    if (!report.failures.empty() && report.verdict() != kvarnol::Me7Verdict::Failed)
        broken("a failure fails the file");
    for (const auto& failure : report.failures) {
        if (failure.range.first < 1 || failure.range.last < failure.range.first)
            broken("a range from byte 1 on, in order");
        if (std::find(report.kindsFound.begin(), report.kindsFound.end(), failure.kind) ==
            report.kindsFound.end())
            broken("a failing kind is a kind found");
        const bool inFile = failure.range.last <= size;
        if (failure.fault != kvarnol::Me7Fault::OutsideFile && !inFile)
            broken("a range past the end fails as outside the file");
        const bool signature = failure.kind == kvarnol::Me7ChecksumKind::RsaSignature;
        if (failure.fault == kvarnol::Me7Fault::WrongValue && !signature &&
            (!failure.stored || !failure.computed))
            broken("a wrong value shows both values");
        if (signature && (failure.stored || failure.computed || !failure.storedAt))
            broken("a signature shows where it stands, no values");
        if (failure.fault == kvarnol::Me7Fault::UnusableKey && !signature)
            broken("only a signature has a key");
        if (failure.stored &&
            (!failure.storedAt || *failure.storedAt < 1 || *failure.storedAt + 3 > size))
            broken("a stored value shown stands in the file, where the report says");
    }
    for (const auto& value : report.storedValues)
        if (value.bytes.first < 1 || value.bytes.last < value.bytes.first ||
            value.bytes.last > size)
            broken("a stored value's place lies in the file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    if (input[0] & 0x80) {
        const auto report = kvarnol::checkMe7Image(input.subspan(1));
        holdPromises(report, static_cast<std::int64_t>(size - 1));
        return 0;
    }
    const Image& valid = validImage(input[0] & 1 ? 512 * 1024 : 1024 * 1024);
    Bytes image = valid.bytes;
    std::size_t at = 1;
    if (input[0] & 2) {
        if (size < 4)
            return 0;
        const std::size_t length = input[1] | input[2] << 8 | input[3] << 16;
        image.resize(std::min(image.size(), length));
        at = 4;
    }
    const bool unchanged = at == size;
    while (at + 4 <= size) {
        const std::int64_t start =
            areaStart(valid.layout, input[at], input[at + 1] | input[at + 2] << 8);
        const std::size_t count = std::min<std::size_t>({input[at + 3], 16, size - at - 4});
        for (std::size_t byte = 0; byte < count; ++byte)
            if (start + static_cast<std::int64_t>(byte) < static_cast<std::int64_t>(image.size()))
                image[start + byte] = input[at + 4 + byte];
        at += 4 + count;
    }
    const auto report = kvarnol::checkMe7Image(image);
    holdPromises(report, static_cast<std::int64_t>(image.size()));
    if (unchanged && image.size() == valid.bytes.size() && !report.allValid())
        broken("a valid image is valid");
    return 0;
}
