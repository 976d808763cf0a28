#include "Differential.h"
#include "ReferenceModel.h"
#include "Scenario.h"
#include "engine/Kernels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using reference::Events;
using reference::Setup;

Setup setupOf(std::uint8_t choice, const std::string& file) {
    std::vector<std::uint8_t> input{choice};
    input.insert(input.end(), file.begin(), file.end());
    return scenario::fromBytes(input);
}

std::string filler(std::size_t count) {
    return std::string(count, '\x01');
}

bool contains(const Events& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
}

// The model is only worth comparing with if it follows the rules itself:
// a few of their own examples, checked against it alone.
TEST(ReferenceModel, FollowsTheRulesOnTheirOwnExamples) {
    const Events progress = reference::runOperation(setupOf(0, filler(2500)));
    EXPECT_EQ(
        std::vector<std::string>(progress.begin() + 2, progress.begin() + 5),
        (std::vector<std::string>{"status prohledávám soubor: 1", "status prohledávám soubor: 1001",
                                  "status prohledávám soubor: 2001"}));

    for (const std::string bytes : {"EEDC", "EDEDC"})
        EXPECT_TRUE(
            contains(reference::runOperation(setupOf(scenario::repeat, bytes)), "status chyba"))
            << bytes << " holds no match: the scan never steps back";

    // A marker at position 1: the window is clamped to the file's start.
    std::vector<std::int64_t> positions;
    EXPECT_TRUE(contains(reference::runOperation(setupOf(0, "EDC 12" + filler(10)), &positions),
                         "line Lower EDC 12"));
    EXPECT_EQ(positions, std::vector<std::int64_t>{1});

    // Unknown type, a Siemens marker only: Marelli, then Siemens, which yields.
    const Events retry = reference::runOperation(
        setupOf(4 | scenario::upperUnknownType, filler(50) + "SIM"), &positions);
    EXPECT_TRUE(contains(retry, "type 3"));
    EXPECT_TRUE(contains(retry, "type 2"));
    EXPECT_FALSE(contains(retry, "type 1"));
    EXPECT_TRUE(contains(retry, "line Upper SIM"));
    EXPECT_EQ(positions, std::vector<std::int64_t>{51});
}

struct Case {
    const char* name;
    std::uint8_t choice;
    std::string file;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class CoreAgreesWithModel : public testing::TestWithParam<Case> {};

TEST_P(CoreAgreesWithModel, OnEverythingTheOperationShows) {
    const auto difference =
        differenceBetweenCoreAndModel(setupOf(GetParam().choice, GetParam().file));
    EXPECT_FALSE(difference) << *difference;
}

using namespace scenario;
const std::string edcWindow = filler(29) + "EDC16C8 0281" + filler(59);

INSTANTIATE_TEST_SUITE_P(
    Handcrafted, CoreAgreesWithModel,
    testing::Values(
        Case{"EmptyFileLowerPanel", 0, ""}, Case{"EmptyFileUnknownType", 4 | upperUnknownType, ""},
        Case{"OneByteMarker", 0, "E"}, Case{"TwoBytesOfMarker", 0, "ED"},
        Case{"ExactMarkerOnly", 1 | repeat, "ME7"}, Case{"WindowFitsExactly", 0, edcWindow},
        Case{"WindowOneByteShort", 0, edcWindow.substr(0, edcWindow.size() - 1)},
        Case{"WindowStartsBeforeFile", 2 | repeat, filler(5) + "SIM" + filler(100)},
        Case{"TwoOverlappingWindows", 1 | repeat, filler(20) + "ME7 ME7" + filler(90)},
        Case{"EdcStopsAtFirst", 0, filler(40) + "EDC1" + filler(40) + "EDC2" + filler(80)},
        Case{"NoItemAfterUnknownTypeWithRepeat", 4 | repeat | upperNoItem,
             "EDC1" + filler(40) + "ME7" + filler(80)},
        Case{"NoStepBackEEDC", repeat, "EEDC" + filler(10)},
        Case{"NoStepBackEDEDC", repeat, "EDEDC" + filler(10)},
        Case{"MarkerAfterMarkerByteAt1000", 0, filler(999) + "EX" + filler(1000) + "EDC"},
        Case{"MarkerInLastThreeBytes", 3 | repeat, filler(60) + "MAR"},
        Case{"FilteredCharacters", 3 | repeat,
             "\x40\x5F\x29\x6C\x61\r\nMAR()-./,\x7F\xFF" + filler(50)},
        Case{"UnknownTypeFindsSiemens", 4 | upperUnknownType, filler(50) + "SIM" + filler(80)},
        Case{"UnknownTypeFindsNothing", 4 | upperUnknownType, filler(3000)},
        Case{"UnknownTypeLeftAtSiemensFindsEdc", 2 | upperUnknownType,
             filler(40) + "EDC" + filler(90)},
        Case{"UnknownTypeWithEdcStateBothMarkers", repeat | upperUnknownType,
             "MAR" + filler(40) + "EDC"},
        Case{"NormalModeNotFound", 2 | upperNormal, filler(100)},
        Case{"NoItemSelectedNotFound", 0 | upperNoItem, filler(100)},
        Case{"ChybaAfterEarlierReport", 1 | repeat | errorShown, filler(20) + "ME7" + filler(20)},
        Case{"ShrinksBeforeTheWindow", 0 | shrinks, "\x31" + filler(100) + "EDC" + filler(97)},
        Case{"ShrinksDuringScan", 0 | shrinks, std::string("\x00", 1) + filler(2000)},
        Case{"ShrinksInUnknownType", 4 | upperUnknownType | shrinks, "\x05" + filler(300)}),
    [](const auto& info) { return std::string(info.param.name); });

// Every input the fuzzer was seeded with or has found fault with, through
// the window's operation and through the engine for every type at once.
TEST(CoreAgreesWithModelOnFuzzCorpus, EveryFile) {
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KVARNOL_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> input{std::istreambuf_iterator<char>(in), {}};
        const auto setup = scenario::fromBytes(input);
        const auto difference = differenceBetweenCoreAndModel(setup);
        EXPECT_FALSE(difference) << entry.path() << "\n" << *difference;
        const auto engineDifference = differenceBetweenEngineAndModel(setup);
        EXPECT_FALSE(engineDifference) << entry.path() << "\n" << *engineDifference;
        ++files;
    }
    EXPECT_GT(files, 0u);
}

// Whole scans with each way this processor can search bytes, the plain
// loops and each width of vector register, not only the widest.
class WithEachKernel : public testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override { ASSERT_TRUE(kvarnol::useKernels(GetParam())); }
    void TearDown() override { kvarnol::useKernels(kvarnol::kernelsOfThisProcessor().back()); }
};

INSTANTIATE_TEST_SUITE_P(ThisProcessor, WithEachKernel,
                         testing::ValuesIn(kvarnol::kernelsOfThisProcessor()),
                         [](const auto& info) {
                             std::string name(info.param);
                             std::erase(name, '-');
                             return name;
                         });

// Small files drawn from bytes that make markers, near-markers and
// identification characters likely, under every choice of operation.
TEST_P(WithEachKernel, CoreAgreesWithModelOnThreeThousandSeededFiles) {
    std::mt19937 random(20261215);
    const std::string alphabet = "EDCM7SIAR\x01\x40\x5F\r\n 0l";
    for (int i = 0; i < 3000; ++i) {
        const auto choice = static_cast<std::uint8_t>(random() & 0xFF);
        const std::size_t size =
            std::uniform_int_distribution<std::size_t>(0, i % 10 == 0 ? 3000 : 200)(random);
        std::string file;
        for (std::size_t b = 0; b < size; ++b)
            file += alphabet[random() % alphabet.size()];
        const auto setup = setupOf(choice, file);
        const auto difference = differenceBetweenCoreAndModel(setup);
        ASSERT_FALSE(difference) << "file " << i << ", choice " << int(choice) << "\n"
                                 << *difference;
        const auto engineDifference = differenceBetweenEngineAndModel(setup);
        ASSERT_FALSE(engineDifference) << "file " << i << ", choice " << int(choice) << "\n"
                                       << *engineDifference;
    }
}

// Files put together from pieces of numbers, whole and broken, so that the
// rules of the numbers meet every neighbour they can have, under every
// choice of operation (some files shrink while read).
TEST_P(WithEachKernel, EngineNumbersAgreeWithModelOnFilesOfNumberPieces) {
    std::mt19937 random(20261216);
    const std::vector<std::string> pieces{"0261207436",
                                          "1037362287",
                                          "02612074361037362287",
                                          "0281",
                                          "1039",
                                          "0261",
                                          "06A906032HJ",
                                          "8E0909518AKX",
                                          "038906019",
                                          "906032",
                                          "1.8L R4/5VT",
                                          "0002",
                                          "9",
                                          "0",
                                          "A",
                                          "l",
                                          " ",
                                          "        ",
                                          "\x01",
                                          "\xFF",
                                          ";",
                                          "4.1.3",
                                          "P785E82A",
                                          "006410010A0",
                                          "V003",
                                          "006410010A0 Spyker V8 MY05      V003",
                                          "8S0907404L   0001 MED 17.1.62          "
                                          "R5 2.5l TFSI         DNWA",
                                          "BWA ",
                                          "DNWA",
                                          "P7",
                                          "_"};
    for (int i = 0; i < 3000; ++i) {
        const auto choice = static_cast<std::uint8_t>(random() & 0xFF);
        std::string file;
        const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 40)(random);
        for (std::size_t piece = 0; piece < count; ++piece)
            file += pieces[random() % pieces.size()];
        const auto difference = differenceBetweenEngineAndModel(setupOf(choice, file));
        ASSERT_FALSE(difference) << "file " << i << ", choice " << int(choice) << ": " << file
                                 << "\n"
                                 << *difference;
    }
}

} // namespace
