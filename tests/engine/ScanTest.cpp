#include "engine/Scan.h"
#include "MemoryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using kvarnol::ControlUnitType;
using kvarnol::Match;
using kvarnol::TypeMatches;

const ControlUnitType& type(std::string_view id) {
    return *kvarnol::controlUnitTypeById(id);
}

std::string filler(std::size_t count) {
    return std::string(count, '\x01');
}

class ProgressRecorder : public kvarnol::ScanListener {
public:
    std::vector<std::int64_t> positions;
    void progress(std::int64_t position) override { positions.push_back(position); }
};

struct Scanned {
    std::vector<TypeMatches> found;
    std::vector<std::int64_t> progress;
    std::optional<std::string> error;
};

Scanned scan(MemoryFile& file, std::span<const ControlUnitType> types) {
    ProgressRecorder recorder;
    Scanned scanned;
    try {
        scanned.found = kvarnol::scanFile(file, file.size(), types, &recorder);
    } catch (const kvarnol::IoError& error) {
        scanned.error = error.what();
    }
    scanned.progress = recorder.positions;
    return scanned;
}

Scanned scan(const std::string& bytes, std::span<const ControlUnitType> types) {
    MemoryFile file(bytes);
    return scan(file, types);
}

// "POSITION TEXT" for each match.
std::vector<std::string> lines(const TypeMatches& found) {
    std::vector<std::string> lines;
    for (const Match& match : found.matches)
        lines.push_back(std::to_string(match.markerPosition) + " " + match.text);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(Scan, TypesWhoseMarkersInterleaveAndOverlapEachFindTheirOwn) {
    // ME7 takes "E" as its second marker byte and fails on "D", while EDC
    // examines that same "E" as its first: both read every byte on their own.
    // "SIMAR": Siemens ends on the "M" that begins Marelli's marker.
    const std::string file = filler(60) + "MEDC" + filler(60) + "SIMAR" + filler(60);
    const auto found = scan(file, kvarnol::typesInRetryOrder).found;
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].type.id, "marelli");
    EXPECT_EQ(lines(found[0]), Lines{"127 SIMAR"});
    EXPECT_EQ(lines(found[1]), Lines{"125 SIMAR"});
    EXPECT_EQ(lines(found[2]), Lines{});
    EXPECT_EQ(lines(found[3]), Lines{"62 MEDCSIMAR"});
}

TEST(Scan, ATypeThatStopsAtItsFirstMatchDoesNotStopTheOthers) {
    const std::string file = filler(40) + "EDC1 ME7A" + filler(90) + "EDC2 ME7B" + filler(90);
    const std::array<ControlUnitType, 2> types{type("edc"), type("me7")};
    const auto found = scan(file, types).found;
    EXPECT_EQ(lines(found[0]), Lines{"41 EDC1 ME7A"});
    EXPECT_EQ(lines(found[1]), (Lines{"46 EDC1 ME7A", "145 EDC2 ME7B"}));
}

TEST(Scan, WindowsAreClampedToTheFileAtBothEnds) {
    const std::string file = "SIM 1" + filler(200) + "SIM 2";
    const auto found = scan(file, std::span(&type("siemens"), 1)).found;
    ASSERT_EQ(found[0].matches.size(), 2u);
    const Match& first = found[0].matches[0];
    const Match& last = found[0].matches[1];
    EXPECT_EQ(std::tie(first.markerPosition, first.window.first, first.window.last),
              std::tuple(1, 1, 37));
    EXPECT_EQ(first.text, "SIM 1");
    EXPECT_EQ(std::tie(last.window.first, last.window.last), std::tuple(163, 210));
    EXPECT_EQ(last.text, "SIM 2");
    // The text lies in the window from its first character to its last.
    EXPECT_EQ(std::tie(first.textBytes.first, first.textBytes.last), std::tuple(1, 5));
    EXPECT_EQ(std::tie(last.textBytes.first, last.textBytes.last), std::tuple(206, 210));
}

TEST(Scan, AReadErrorInTheMiddleEndsTheScanWhereItIsReached) {
    MemoryFile file(filler(100) + "EDC ME7" + filler(1024 * 1024));
    file.failFrom = 600 * 1024;
    const auto scanOn = scan(file, std::span(&type("me7"), 1));
    EXPECT_EQ(scanOn.error, "I/O error 5");
    EXPECT_EQ(scanOn.progress.back(), 524001) << "through the last block read whole";
    // A scan whose types have all stopped reads no further.
    EXPECT_FALSE(scan(file, std::span(&type("edc"), 1)).error);
}

TEST(Scan, FirstTypeThatYieldsFollowsTheRetrysOrderAndEveryTypeKeepsTheScansOrder) {
    const std::string file = filler(50) + "EDC" + filler(50) + "SIM" + filler(100);
    const auto found = scan(file, kvarnol::controlUnitTypes).found; // EDC first
    const TypeMatches* first = kvarnol::firstTypeThatYields(found);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type.id, "siemens");
    const auto every = kvarnol::everyTypeThatYields(found);
    ASSERT_EQ(every.size(), 2u);
    EXPECT_EQ(every[0].type.id, "edc");
    EXPECT_EQ(every[1].type.id, "siemens");
    EXPECT_FALSE(kvarnol::firstTypeThatYields(scan(filler(10), kvarnol::controlUnitTypes).found));
}

// The scan for all types at once finds for each type what its own scan
// finds, and tells each progress point that any of their own scans tells.
TEST(Scan, EveryTypeAtOnceEqualsEachTypeAlone) {
    std::mt19937 random(20261216);
    const std::string alphabet = "EDCM7SIAR\x01\x40 0l";
    for (int round = 0; round < 2000; ++round) {
        std::string file(random() % (round % 10 == 0 ? 4000 : 300), ' ');
        for (char& byte : file)
            byte = alphabet[random() % alphabet.size()];
        const auto together = scan(file, kvarnol::typesInRetryOrder);
        std::set<std::int64_t> progress;
        for (std::size_t t = 0; t < kvarnol::typesInRetryOrder.size(); ++t) {
            const auto alone = scan(file, std::span(&kvarnol::typesInRetryOrder[t], 1));
            ASSERT_EQ(lines(together.found[t]), lines(alone.found[0])) << "round " << round;
            progress.insert(alone.progress.begin(), alone.progress.end());
        }
        ASSERT_EQ(together.progress, std::vector<std::int64_t>(progress.begin(), progress.end()))
            << "round " << round;
    }
}

// A file of several blocks, with markers astride the block boundaries and
// windows reaching into the next block or back into the one before.
TEST(Scan, MarkersAndWindowsAstrideBlockBoundaries) {
    constexpr std::size_t block = 256 * 1024;
    std::string bytes = filler(3 * block + 500);
    for (const std::size_t boundary : {block, 2 * block}) {
        bytes.replace(boundary - 1, 5, "ME7 " + std::to_string(boundary / block));
        bytes.replace(boundary - 2, 1, "9"); // in the window, before the marker
    }
    MemoryFile file(bytes);
    const auto found = scan(file, std::span(&type("me7"), 1)).found;
    EXPECT_EQ(lines(found[0]), (Lines{"262144 9ME7 1", "524288 9ME7 2"}));
}

} // namespace
