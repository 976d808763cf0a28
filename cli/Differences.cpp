#include "cli/Differences.h"

#include <algorithm>
#include <iomanip>
#include <span>
#include <sstream>

namespace kvarnol::cli {

namespace {

// "1 byte", "2 bytes".
std::string counted(std::int64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// Hexadecimal digits enough for every offset of the larger file, at least six.
int hexDigits(const FileDifference& difference) {
    const std::int64_t largest = std::max(difference.originalSize, difference.tunedSize) - 1;
    int digits = 6;
    while (digits < 16 && (largest >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

// What the range at `index` is, if known.
std::optional<PlaceKind> whatAt(std::span<const std::optional<PlaceKind>> what, std::size_t index) {
    return index < what.size() ? what[index] : std::nullopt;
}

} // namespace

std::string hexOffset(std::int64_t offset, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << offset;
    return text.str();
}

std::string hexRange(const ByteRange& range, int digits) {
    return hexOffset(range.firstOffset(), digits) + "–" + hexOffset(range.lastOffset(), digits);
}

std::string rangeLine(const ByteRange& range, std::optional<PlaceKind> what, int digits) {
    std::string line = hexRange(range, digits) + "  " + counted(range.length(), "byte");
    if (what)
        line += "  " + std::string(placeKindId(*what));
    return line;
}

void printDifference(const FileDifference& difference,
                     std::span<const std::optional<PlaceKind>> what, std::ostream& out,
                     bool everyRange) {
    if (difference.originalSize != difference.tunedSize)
        out << "The sizes differ: the original has " << counted(difference.originalSize, "byte")
            << ", the tuned file " << counted(difference.tunedSize, "byte") << ".\n";
    if (difference.identical()) {
        out << "The files are identical.\n";
        return;
    }
    out << "Differing bytes: " << difference.differingBytes << " in "
        << counted(difference.rangeCount, "range") << '\n';
    const std::span<const ByteRange> kept = difference.ranges;
    const auto listed = everyRange ? kept : kept.first(std::min(kept.size(), rangesListed));
    const int digits = hexDigits(difference);
    for (std::size_t i = 0; i < listed.size(); ++i)
        out << "  " << rangeLine(listed[i], whatAt(what, i), digits) << '\n';
    if (const auto more = difference.rangeCount - static_cast<std::int64_t>(listed.size());
        more > 0)
        out << "  … " << more << " more\n";
    if (difference.rangesCut())
        out << "Only the first " << FileDifference::mostRangesKept << " ranges are kept.\n";
}

nlohmann::ordered_json toJson(const std::optional<FileDifference>& difference,
                              std::span<const std::optional<PlaceKind>> what) {
    if (!difference)
        return nullptr;
    auto ranges = nlohmann::ordered_json::array();
    auto kinds = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < difference->ranges.size(); ++i) {
        const ByteRange& range = difference->ranges[i];
        ranges.push_back(nlohmann::ordered_json::array({range.first, range.last}));
        const auto kind = whatAt(what, i);
        kinds.push_back(kind ? nlohmann::ordered_json(placeKindId(*kind)) : nullptr);
    }
    nlohmann::ordered_json object;
    object["bytes"] = difference->differingBytes;
    object["ranges"] = std::move(ranges);
    object["what"] = std::move(kinds);
    object["ranges_total"] = difference->rangeCount;
    object["sizes"] =
        nlohmann::ordered_json::array({difference->originalSize, difference->tunedSize});
    return object;
}

} // namespace kvarnol::cli
