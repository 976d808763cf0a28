#include "engine/KnownPlaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using kvarnol::ByteRange;
using kvarnol::KnownPlace;
using kvarnol::PlaceKind;

constexpr auto checksum = PlaceKind::Checksum;
constexpr auto identification = PlaceKind::Identification;
constexpr auto numbers = PlaceKind::Numbers;

// The places of both files in these cases: an identification text that
// holds a number field, a checksum value of the original beside the
// tuned file's complement, and the tuned file's text one byte longer.
const std::vector<KnownPlace> originalPlaces{
    {identification, 100, 179}, {numbers, 120, 129}, {checksum, 500, 503}};
const std::vector<KnownPlace> tunedPlaces{{checksum, 504, 507}, {identification, 101, 180}};

struct Case {
    const char* name;
    ByteRange range;
    std::optional<PlaceKind> expected;
};

TEST(WhatDiffers, TellsTheKindWhosePlacesHoldTheWholeRange) {
    const std::vector<Case> cases{
        {"inside a checksum value", {501, 502}, checksum},
        {"a value and the other file's complement beside it", {500, 507}, checksum},
        {"a whole number field", {120, 129}, numbers},
        {"a number field and the text around it", {118, 125}, identification},
        {"inside the text", {150, 150}, identification},
        {"the text of the tuned file alone", {180, 180}, identification},
        {"straddling the end of a text", {179, 181}, std::nullopt},
        {"straddling the end of a checksum value", {506, 509}, std::nullopt},
        {"a text and a checksum value", {170, 502}, std::nullopt},
        {"nothing known", {1000, 1003}, std::nullopt},
        {"the byte before any place", {99, 99}, std::nullopt},
    };
    std::vector<ByteRange> ranges;
    for (const Case& c : cases)
        ranges.push_back(c.range);
    const auto what = kvarnol::whatDiffers(ranges, originalPlaces, tunedPlaces);
    ASSERT_EQ(what.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(what[i], cases[i].expected) << cases[i].name;
}

TEST(WhatDiffers, KnowsNothingWithoutPlaces) {
    const std::vector<ByteRange> ranges{{1, 4}, {10, 10}};
    EXPECT_EQ(kvarnol::whatDiffers(ranges, {}, {}),
              (std::vector<std::optional<PlaceKind>>{std::nullopt, std::nullopt}));
}

// An identification is known from its text's first byte to its last, not
// by its whole window; a window without text holds none.
TEST(KnownPlaces, OfAReadingAreItsTextsNumberFieldsAndChecksumValues) {
    const std::vector<kvarnol::Match> matches{{110, 90, 169, "ME7", 100, 179},
                                              {900, 895, 974, "", 975, 974}};
    kvarnol::FirmwareNumberPlaces fields;
    fields.hardware = {{120, 129}};
    fields.version = {{300, 303}};
    const std::vector<kvarnol::Me7StoredValue> values{
        {kvarnol::Me7ChecksumKind::Multipoint, 500, 507}};
    EXPECT_EQ(kvarnol::knownPlaces(matches, fields, values),
              (std::vector<KnownPlace>{{identification, 100, 179},
                                       {numbers, 120, 129},
                                       {numbers, 300, 303},
                                       {checksum, 500, 507}}));
}

} // namespace
