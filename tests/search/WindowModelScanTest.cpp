#include "ScanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using kvarnol::Panel;
using Strings = std::vector<std::string>;

namespace {

bool told(const RecordingEvents& window, const std::string& event) {
    const Strings events = window.events();
    return std::ranges::find(events, event) != events.end();
}

std::string progress(int position) {
    return "prohledávám soubor: " + std::to_string(position);
}

// ---------------------------------------------------------------------------
// What the user sees, step by step

TEST(OpenAndScan, TellsEveryStepOfAScanWithOneMatchInOrder) {
    ScanFixture run;
    run.choose(Panel::Lower, Edc);
    run.scan(Panel::Lower, filler(100) + "0281 EDC16C8" + filler(200));

    const auto path = run.folder.path("ecu.bin");
    EXPECT_EQ(run.window.events(), (Strings{
                                       "started Lower " + path,
                                       "size Lower 312 bajtů",
                                       "status " + progress(1),
                                       "status analyzuji data",
                                       "line Lower @106 0281 EDC16C8",
                                       "status nalzen identifikační řetězec",
                                       "numbers Lower none",
                                       "status hotovo",
                                   }));
    EXPECT_EQ(run.window.result(Panel::Lower), "0281 EDC16C8\r\n");
    EXPECT_TRUE(run.window.buttonEnabled(Panel::Lower));
    EXPECT_EQ(run.state.activePanel, Panel::Lower);
    EXPECT_EQ(run.state.fileName, path);
    EXPECT_EQ(run.state.lowerFindings.lines, Strings{"0281 EDC16C8"});
}

TEST(OpenAndScan, ReportsAFileWithoutMarkerAndLeavesTheButtonDisabled) {
    ScanFixture run;
    run.choose(Panel::Lower, Edc);
    run.scan(Panel::Lower, filler(2500));

    EXPECT_EQ(run.window.statusTexts(),
              (Strings{progress(1), progress(1001), progress(2001), "chyba", "hotovo"}));
    EXPECT_FALSE(run.window.buttonEnabled(Panel::Lower));
    EXPECT_TRUE(run.state.notFoundReported);
}

TEST(OpenAndScan, ShowsNoProgressForABytePassedAsASecondMarkerByte) {
    ScanFixture run;
    run.choose(Panel::Lower, Edc);
    // Byte 1000 is a first marker byte, so byte 1001 is read as a second one.
    run.scan(Panel::Lower, filler(999) + "EX" + filler(1500));
    EXPECT_EQ(run.window.statusTexts(), (Strings{progress(1), progress(2001), "chyba", "hotovo"}));
}

TEST(OpenAndScan, AnEmptyFileIsNotReadAndReportedAsNotFound) {
    ScanFixture run;
    run.choose(Panel::Upper, Siemens);
    run.scan(Panel::Upper, "");
    EXPECT_EQ(run.window.statusTexts(), (Strings{"chyba", "hotovo"}));
    EXPECT_TRUE(told(run.window, "size Upper 0 bajtů"));
}

TEST(OpenAndScan, NotFoundMessagesEndDifferentlyPerPanel) {
    ScanFixture run;
    run.choose(Panel::Lower, Siemens);
    run.scan(Panel::Lower, "nothing here");
    run.choose(Panel::Upper, Marelli);
    run.scan(Panel::Upper, "nothing here");

    const auto path = run.folder.path("ecu.bin");
    EXPECT_EQ(
        run.window.messages(),
        (Strings{"V souboru " + path +
                     " se nepodařilo najít identifikační řetězec pro řídící jednotku Siemens. "
                     "Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý "
                     "typ\" v rozbalovacím menu  prvního souboru.",
                 "V souboru " + path +
                     " se nepodařilo najít identifikační řetězec pro řídící jednotku "
                     "Magnetti Marelli. Pokud si nejste jisti typem řídící jednotky, zvolte "
                     "možnost \"Neznýmý typ\" v rozbalovacím menu."}));
}

TEST(OpenAndScan, AfterANotFoundReportEveryMatchShowsChyba) {
    ScanFixture run;
    run.choose(Panel::Lower, Me7);
    run.scan(Panel::Lower, "no marker");
    run.window.forgetEvents();
    run.choose(Panel::Upper, Me7);
    run.scan(Panel::Upper, "ME7 and ME7");

    EXPECT_EQ(run.window.statusTexts(),
              (Strings{progress(1), "chyba", "nalzen identifikační řetězec", "chyba",
                       "nalzen identifikační řetězec", "hotovo"}));
    EXPECT_TRUE(run.state.notFoundReported);
}

TEST(OpenAndScan, ASecondScanOfAPanelStartsWithAnEmptyBox) {
    ScanFixture run;
    run.choose(Panel::Upper, Me7);
    run.scan(Panel::Upper, "ME7 1");
    run.choose(Panel::Upper, Me7);
    run.scan(Panel::Upper, "ME7 2");
    EXPECT_EQ(run.window.result(Panel::Upper), "ME7 2\r\n");
}

TEST(OpenAndScan, AWriteProtectedFileScansNormally) {
    ScanFixture run;
    const auto path = run.folder.write("original.bin", "ME7 1");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    run.choose(Panel::Lower, Me7);
    run.scanPath(Panel::Lower, path);
    EXPECT_EQ(run.window.result(Panel::Lower), "ME7 1\r\n");
}

// ---------------------------------------------------------------------------
// Matches and identification windows

struct MatchCase {
    const char* name;
    int type;
    std::string bytes;
    Strings lines;
    std::vector<std::int64_t> positions;
    friend void PrintTo(const MatchCase& match, std::ostream* out) { *out << match.name; }
};

class Matches : public testing::TestWithParam<MatchCase> {};

TEST_P(Matches, GiveOneLinePerMatchInFileOrder) {
    ScanFixture run;
    run.choose(Panel::Upper, GetParam().type);
    run.scan(Panel::Upper, GetParam().bytes);

    std::string expected;
    for (const auto& line : GetParam().lines)
        expected += line + "\r\n";
    EXPECT_EQ(run.window.result(Panel::Upper), expected);
    EXPECT_EQ(run.window.markerPositions(), GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(
    Scan, Matches,
    testing::Values(
        // The scan never steps back: a byte that fails as a second or third
        // marker byte is not tried as a first one.
        MatchCase{"SecondEIsNotTriedAsFirst", Edc, "\x45\x45\x44\x43", {}, {}},
        MatchCase{"SecondEdIsNotTriedAsFirst", Edc, "\x45\x44\x45\x44\x43", {}, {}},
        MatchCase{"SecondMIsNotTriedAsFirst", Me7, "MME7", {}, {}},
        MatchCase{"MarkerCutOffAfterOneByte", Edc, filler(50) + "E", {}, {}},
        MatchCase{"MarkerCutOffAfterTwoBytes", Edc, filler(50) + "ED", {}, {}},
        MatchCase{
            "RepeatOffStopsAtTheFirstMatch", Edc, "EDC 1" + filler(200) + "EDC 2", {"EDC 1"}, {1}},
        MatchCase{
            "RepeatOnFindsAll", Me7, "ME7 1" + filler(200) + "ME7 2", {"ME7 1", "ME7 2"}, {1, 206}},
        MatchCase{"GoesOnAfterTheThirdMarkerByte", Siemens, "SIMSIM", {"SIMSIM", "SIMSIM"}, {1, 4}},
        // Windows are clamped to the file.
        MatchCase{"MarkerAtPositionOne", Edc, "EDC12345" + filler(200), {"EDC12345"}, {1}},
        MatchCase{"MarkerInTheLastThreeBytes", Edc, filler(10) + "AB" + "EDC", {"ABEDC"}, {13}},
        MatchCase{"WindowStartsAtTheFirstByte",
                  Edc,
                  "123" + filler(26) + "EDC" + filler(100),
                  {"123EDC"},
                  {30}},
        MatchCase{
            "WindowEndsAtTheLastByte", Edc, filler(40) + "EDC" + filler(67) + "9", {"EDC9"}, {41}},
        MatchCase{"WindowRunsPastTheLastByte",
                  Edc,
                  filler(40) + "EDC" + filler(66) + "9",
                  {"EDC9"},
                  {41}},
        MatchCase{"OverlappingWindowsShareBytes",
                  Me7,
                  filler(20) + "ME7A" + filler(5) + "ME7B" + filler(100),
                  {"ME7AME7B", "ME7AME7B"},
                  {21, 30}},
        MatchCase{"WindowHoldsTheMarelliIdentification",
                  Marelli,
                  filler(10) + "IAW 4AF.M1 " + filler(13) + "MAR" + "\r\n" + "6160 1234" +
                      filler(80),
                  {"IAW 4AF.M1 MAR6160 1234"},
                  {35}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenAndScan, EmptyMarkersFindNothingInAnyFileAndShowTheProgressOfAnyPass) {
    ScanFixture run;
    run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    run.choose(Panel::Lower, -1);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    std::string bytes; // 2560 bytes
    for (int i = 0; i < 10; ++i)
        bytes += everyByte;
    run.scan(Panel::Lower, bytes);
    EXPECT_EQ(run.window.result(Panel::Lower), "");
    EXPECT_EQ(run.window.messages().size(), 1u);
    EXPECT_EQ(run.window.statusTexts(),
              (Strings{progress(1), progress(1001), progress(2001), "chyba", "hotovo"}));
}

// ---------------------------------------------------------------------------
// Files beyond 2 GiB: sizes, counters and positions are 64-bit.

TEST(OpenAndScan, ScansASparseFileBeyondTwoGibibytesToItsEnd) {
    ScanFixture run;
    const auto path = run.folder.path("large.bin");
    const std::int64_t size = (std::int64_t{2} << 30) + 4096;
    {
        std::ofstream(path, std::ios::binary).write("", 0);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(size - 100);
        file << "0261 ME7.5";
    }
    run.window.recordProgress = false;
    run.choose(Panel::Lower, Me7);
    run.scanPath(Panel::Lower, path);

    EXPECT_EQ(run.window.result(Panel::Lower), "0261 ME7.5\r\n");
    EXPECT_EQ(run.window.markerPositions(), (std::vector<std::int64_t>{size - 100 + 6}));
    EXPECT_EQ(run.window.progressTexts(), (size - 1) / 1000 + 1); // 1, 1001 ... to the end
    EXPECT_TRUE(told(run.window, "size Lower " + std::to_string(size) + " bajtů"));
}

} // namespace
