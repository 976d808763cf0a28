#include "engine/KnownPlaces.h"

#include <algorithm>
#include <array>

namespace kvarnol {

namespace {

// The bytes held by the places of one kind, as stretches in file order,
// places that overlap or touch joined: a checksum value and its
// complement, or a hardware number and the software number right after
// it, hold together a range that neither holds alone.
class Coverage {
public:
    Coverage(PlaceKind kind, std::span<const KnownPlace> original,
             std::span<const KnownPlace> tuned) {
        for (const auto places : {original, tuned})
            for (const KnownPlace& place : places)
                if (place.kind == kind)
                    stretches_.push_back(place.bytes);
        std::sort(stretches_.begin(), stretches_.end(),
                  [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
        joinTouching();
    }

    bool holds(const ByteRange& range) const {
        // The last stretch that begins at or before the range.
        const auto after = std::upper_bound(
            stretches_.begin(), stretches_.end(), range.first,
            [](std::int64_t first, const ByteRange& stretch) { return first < stretch.first; });
        return after != stretches_.begin() && std::prev(after)->last >= range.last;
    }

private:
    void joinTouching() {
        std::vector<ByteRange> joined;
        for (const ByteRange& stretch : stretches_) {
            if (!joined.empty() && stretch.first <= joined.back().last + 1)
                joined.back().last = std::max(joined.back().last, stretch.last);
            else
                joined.push_back(stretch);
        }
        stretches_ = std::move(joined);
    }

    std::vector<ByteRange> stretches_;
};

// The narrowest meaning first.
constexpr std::array<PlaceKind, 3> kindsInOrder{PlaceKind::Checksum, PlaceKind::Numbers,
                                                PlaceKind::Identification};

} // namespace

std::string_view placeKindId(PlaceKind kind) {
    switch (kind) {
    case PlaceKind::Checksum:
        return "checksum";
    case PlaceKind::Identification:
        return "identification";
    case PlaceKind::Numbers:
        break;
    }
    return "numbers";
}

std::vector<KnownPlace> knownPlaces(std::span<const Match> identifications,
                                    const FirmwareNumberPlaces& numbers,
                                    std::span<const Me7StoredValue> checksumValues) {
    std::vector<KnownPlace> places;
    for (const Match& match : identifications)
        if (match.textBytes.first <= match.textBytes.last)
            places.push_back({PlaceKind::Identification, match.textBytes});
    for (const FirmwareNumberField& field : firmwareNumberFields)
        if (const auto& place = numbers.*field.place)
            places.push_back({PlaceKind::Numbers, *place});
    for (const Me7StoredValue& value : checksumValues)
        places.push_back({PlaceKind::Checksum, value.bytes});
    return places;
}

std::vector<std::optional<PlaceKind>> whatDiffers(std::span<const ByteRange> ranges,
                                                  std::span<const KnownPlace> original,
                                                  std::span<const KnownPlace> tuned) {
    std::vector<Coverage> coverages;
    for (const PlaceKind kind : kindsInOrder)
        coverages.emplace_back(kind, original, tuned);
    std::vector<std::optional<PlaceKind>> what;
    what.reserve(ranges.size());
    for (const ByteRange& range : ranges) {
        std::optional<PlaceKind> kind;
        for (std::size_t i = 0; i < kindsInOrder.size() && !kind; ++i)
            if (coverages[i].holds(range))
                kind = kindsInOrder[i];
        what.push_back(kind);
    }
    return what;
}

} // namespace kvarnol
