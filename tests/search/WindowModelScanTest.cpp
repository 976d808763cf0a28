// A panel's scan as the window shows it: each step in order, the result
// box, the button, the size and the not-found messages.

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using kvarnol::Panel;
using Strings = std::vector<std::string>;

namespace {

// Positions count from 1 and are told every 1000 bytes, so the texts run 1, 1001, 2001. The
// parameter is 64 bits wide because one test scans beyond 2 GiB.
std::string progress(std::int64_t position) {
    return "prohledávám soubor: " + std::to_string(position);
}

// ---------------------------------------------------------------------------
// What the user sees, step by step

TEST(WindowModelScan, ShowsEveryStepOfAScanWithOneMatchInOrder) {
    ModelFixture run;
    run.choose(Panel::Lower, Edc);
    // Drops the events of choosing the type, so that the list below holds the scan's alone.
    run.forget();
    run.scan(Panel::Lower, filler(100) + "0281 EDC16C8" + filler(200));

    const auto path = run.folder.path("ecu.bin");
    // The size is 100 + 12 + 200 = 312. The marker starts at byte 106, before position 1001, so
    // only one progress text appears. The button comes on as soon as the line is shown, before the
    // numbers and checksums are dealt with.
    EXPECT_EQ(run.events(), (Strings{
                                "path Lower " + path,
                                "button Lower off",
                                "size Lower 312 bajtů",
                                "status " + progress(1),
                                "status analyzuji data",
                                "line Lower 0281 EDC16C8",
                                "button Lower on",
                                "status nalzen identifikační řetězec",
                                "numbers Lower čísla nenalezena",
                                "checksums Lower nekontrolováno",
                                "status hotovo",
                                "status připraven",
                            }));
    EXPECT_FALSE(run.view().busy);
    EXPECT_EQ(run.view().status, "připraven");
}

TEST(WindowModelScan, ReportsAFileWithoutMarkerAndLeavesTheButtonDisabled) {
    ModelFixture run;
    run.choose(Panel::Lower, Edc);
    run.scan(Panel::Lower, filler(2500));

    // In 2500 bytes the positions are 1, 1001 and 2001; the next, 3001, would lie past the end. A
    // scan without a match still goes through "hotovo" to "připraven".
    EXPECT_EQ(run.statusTexts(), (Strings{progress(1), progress(1001), progress(2001), "chyba",
                                          "hotovo", "připraven"}));
    EXPECT_FALSE(run.view().lower.buttonEnabled);
    EXPECT_EQ(run.messages().size(), 1u);
}

TEST(WindowModelScan, ShowsNoProgressForABytePassedAsASecondMarkerByte) {
    ModelFixture run;
    run.choose(Panel::Lower, Edc);
    // Byte 1000 is a first marker byte, so byte 1001 is read as a second one.
    run.scan(Panel::Lower, filler(999) + "EX" + filler(1500));
    // A position is told only when its byte is read as a possible first marker byte. Byte 1001 is
    // the X, taken as a second one after the E, so its text is missing and the next is 2001.
    EXPECT_EQ(run.statusTexts(),
              (Strings{progress(1), progress(2001), "chyba", "hotovo", "připraven"}));
}

TEST(WindowModelScan, AnEmptyFileIsNotReadAndReportedAsNotFound) {
    ModelFixture run;
    run.choose(Panel::Upper, Siemens);
    run.scan(Panel::Upper, "");
    // With no byte to read there is not even a position 1; the operation goes straight to the
    // not-found result.
    EXPECT_EQ(run.statusTexts(), (Strings{"chyba", "hotovo", "připraven"}));
    EXPECT_EQ(run.view().upper.sizeText, "0 bajtů");
}

TEST(WindowModelScan, NotFoundMessagesEndDifferentlyPerPanel) {
    ModelFixture run;
    run.choose(Panel::Lower, Siemens);
    run.scan(Panel::Lower, "nothing here");
    run.choose(Panel::Upper, Marelli);
    run.scan(Panel::Upper, "nothing here");

    // Each scan writes its bytes to ecu.bin in the run's folder, so both messages name the same
    // path. The texts are compared character for character, doubled spaces included.
    const auto path = run.folder.path("ecu.bin");
    EXPECT_EQ(
        run.messages(),
        (Strings{"V souboru " + path +
                     " se nepodařilo najít identifikační řetězec pro řídící jednotku Siemens. "
                     "Pokud si nejste jisti typem řídící jednotky, zvolte možnost \"Neznýmý "
                     "typ\" v rozbalovacím menu  prvního souboru.",
                 "V souboru " + path +
                     " se nepodařilo najít identifikační řetězec pro řídící jednotku "
                     "Magnetti Marelli. Pokud si nejste jisti typem řídící jednotky, zvolte "
                     "možnost \"Neznýmý typ\" v rozbalovacím menu."}));
    // The box is closed: the operation went on to its end.
    EXPECT_FALSE(run.view().notice);
    EXPECT_EQ(run.view().status, "připraven");
}

TEST(WindowModelScan, AfterANotFoundReportEveryMatchShowsChyba) {
    ModelFixture run;
    run.choose(Panel::Lower, Me7);
    run.scan(Panel::Lower, "no marker");
    run.choose(Panel::Upper, Me7);
    run.forget();
    // The earlier miss was in the other panel: what it leaves behind is kept by the model across
    // scans and panels.
    run.scan(Panel::Upper, "ME7 and ME7");

    // For each of the two matches "chyba" stands where a scan without an earlier miss shows
    // "analyzuji data"; the matches themselves are still found.
    EXPECT_EQ(run.statusTexts(),
              (Strings{progress(1), "chyba", "nalzen identifikační řetězec", "chyba",
                       "nalzen identifikační řetězec", "hotovo", "připraven"}));
}

TEST(WindowModelScan, ASecondScanOfAPanelStartsWithAnEmptyBox) {
    ModelFixture run;
    run.choose(Panel::Upper, Me7);
    run.scan(Panel::Upper, "ME7 1");
    run.choose(Panel::Upper, Me7);
    // Forgetting after the type is chosen shows that the scan empties the box, not the choice.
    run.forget();
    run.scan(Panel::Upper, "ME7 2");

    // A copy is kept so that the iterators compared below belong to one container.
    const Strings events = run.events();
    const auto emptied = std::ranges::find(events, "box Upper emptied");
    ASSERT_NE(emptied, events.end());
    // If the new line were missing, the search would return the end and this check would still
    // hold; the comparison of the box's lines below covers that case.
    EXPECT_LT(emptied, std::ranges::find(events, "line Upper ME7 2"));
    EXPECT_EQ(run.view().upper.lines, Strings{"ME7 2"});
}

TEST(WindowModelScan, AWriteProtectedFileScansNormally) {
    ModelFixture run;
    const auto path = run.folder.write("original.bin", "ME7 1");
    // Leaves the owner only the right to read, so for an ordinary user a scan that opened the file
    // for writing as well would fail.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    run.choose(Panel::Lower, Me7);
    run.scanPath(Panel::Lower, path);
    EXPECT_EQ(run.view().lower.lines, Strings{"ME7 1"});
    EXPECT_TRUE(run.errors().empty());
}

// ---------------------------------------------------------------------------
// Matches and identification windows

struct MatchCase {
    const char* name;
    int type;
    std::string bytes;
    Strings lines;
    // Lets GoogleTest print a failing case by its name instead of its raw bytes.
    friend void PrintTo(const MatchCase& match, std::ostream* out) { *out << match.name; }
};

class Matches : public testing::TestWithParam<MatchCase> {};

TEST_P(Matches, GiveOneLinePerMatchInFileOrder) {
    ModelFixture run;
    run.choose(Panel::Upper, GetParam().type);
    run.scan(Panel::Upper, GetParam().bytes);
    // The line is the window's text without the filler and line breaks around it, so "MAR", a line
    // break and "6160" come out as "MAR6160".
    EXPECT_EQ(run.view().upper.lines, GetParam().lines);
}

// The window cases fix how far a line reaches around its marker. With the E at byte 30 the digits
// at bytes 1 to 3 are still included; with the E at byte 41 the 9 at byte 111, 70 bytes on, is
// too. A file that ends sooner just gives a shorter window. In "SIMSIM" the scan resumes at the
// fourth byte and finds the second marker, and since each window covers both, the same line
// appears twice. Types with repeat off stop at the first match instead.
INSTANTIATE_TEST_SUITE_P(
    Scan, Matches,
    testing::Values(
        // The scan never steps back: a byte that fails as a second or third
        // marker byte is not tried as a first one.
        MatchCase{"SecondEIsNotTriedAsFirst", Edc, "\x45\x45\x44\x43", {}},
        MatchCase{"SecondEdIsNotTriedAsFirst", Edc, "\x45\x44\x45\x44\x43", {}},
        MatchCase{"SecondMIsNotTriedAsFirst", Me7, "MME7", {}},
        MatchCase{"MarkerCutOffAfterOneByte", Edc, filler(50) + "E", {}},
        MatchCase{"MarkerCutOffAfterTwoBytes", Edc, filler(50) + "ED", {}},
        MatchCase{"RepeatOffStopsAtTheFirstMatch", Edc, "EDC 1" + filler(200) + "EDC 2", {"EDC 1"}},
        MatchCase{"RepeatOnFindsAll", Me7, "ME7 1" + filler(200) + "ME7 2", {"ME7 1", "ME7 2"}},
        MatchCase{"GoesOnAfterTheThirdMarkerByte", Siemens, "SIMSIM", {"SIMSIM", "SIMSIM"}},
        // Windows are clamped to the file.
        MatchCase{"MarkerAtPositionOne", Edc, "EDC12345" + filler(200), {"EDC12345"}},
        MatchCase{"MarkerInTheLastThreeBytes", Edc, filler(10) + "AB" + "EDC", {"ABEDC"}},
        MatchCase{"WindowStartsAtTheFirstByte",
                  Edc,
                  "123" + filler(26) + "EDC" + filler(100),
                  {"123EDC"}},
        MatchCase{"WindowEndsAtTheLastByte", Edc, filler(40) + "EDC" + filler(67) + "9", {"EDC9"}},
        MatchCase{
            "WindowRunsPastTheLastByte", Edc, filler(40) + "EDC" + filler(66) + "9", {"EDC9"}},
        MatchCase{"OverlappingWindowsShareBytes",
                  Me7,
                  filler(20) + "ME7A" + filler(5) + "ME7B" + filler(100),
                  {"ME7AME7B", "ME7AME7B"}},
        MatchCase{"WindowHoldsTheMarelliIdentification",
                  Marelli,
                  filler(10) + "IAW 4AF.M1 " + filler(13) + "MAR" + "\r\n" + "6160 1234" +
                      filler(80),
                  {"IAW 4AF.M1 MAR6160 1234"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowModelScan, EmptyMarkersFindNothingInAnyFileAndShowTheProgressOfAnyPass) {
    ModelFixture run;
    run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    // Index -1 stands for no entry of the type list; the lower panel is the one scanned.
    run.choose(Panel::Lower, -1);
    std::string everyByte;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    std::string bytes; // 2560 bytes
    for (int i = 0; i < 10; ++i)
        bytes += everyByte;
    // Ten runs of all 256 byte values, zero included, show that an empty marker matches no byte at
    // all. The texts below are those of a single pass over 2560 bytes.
    run.scan(Panel::Lower, bytes);
    EXPECT_TRUE(run.view().lower.lines.empty());
    EXPECT_EQ(run.messages().size(), 1u);
    EXPECT_EQ(run.statusTexts(), (Strings{progress(1), progress(1001), progress(2001), "chyba",
                                          "hotovo", "připraven"}));
}

// ---------------------------------------------------------------------------
// The progress

// A scan tells a position every 1000 bytes, far more than a screen shows:
// the model shows the first at once and the rest at most once an
// interval, and the latest before any other step. However slow the
// machine, the clock is read only every 64 positions.
TEST(WindowModelScan, ShowsFarFewerProgressTextsThanPositionsAndTheLatestBeforeTheNextStep) {
    // No pause after "hotovo", but a real interval between progress texts, so that the thinning
    // out is at work here.
    ModelFixture run({.pauseAfterDone = {}, .progressInterval = std::chrono::milliseconds(16)});
    const std::int64_t size = 8 << 20;
    run.choose(Panel::Lower, Me7);
    run.scan(Panel::Lower, filler(static_cast<std::size_t>(size) - 10) + "ME7 END 12");

    const Strings texts = run.statusTexts();
    // For 8388608 bytes this is 8388 + 1 = 8389 positions. Reading the clock every 64 of them
    // leaves about 131 chances to show one, well below the limit of 838.
    const std::int64_t positions = (size - 1) / 1000 + 1;
    EXPECT_LT(run.progressTexts(), positions / 10);
    EXPECT_EQ(texts.front(), progress(1));
    // The match is at the end: the latest position before it is shown
    // before "analyzuji data", and that is the file's last.
    const auto analysing = std::ranges::find(texts, "analyzuji data");
    // Guards the step back below: there must be a text before the found one.
    ASSERT_NE(analysing, texts.begin());
    ASSERT_NE(analysing, texts.end());
    // The last position is 8388001, and the marker starts after it at byte 8388599.
    EXPECT_EQ(*(analysing - 1), progress((positions - 1) * 1000 + 1));
}

// The unknown-type retry that finds no type says so with no status text
// before its message: the last pass's latest position shows behind it.
TEST(WindowModelScan, TheLatestProgressShowsBehindAMessage) {
    ModelFixture run({.pauseAfterDone = {}, .progressInterval = std::chrono::milliseconds(16)});
    const std::int64_t size = 4 << 20;
    run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    run.scan(Panel::Upper, filler(static_cast<std::size_t>(size)));

    const auto views = run.views();
    // By the end of the run the box is closed and the status has moved on, so the moment is looked
    // up among the recorded views.
    const auto withMessage =
        std::ranges::find_if(views, [](const auto& view) { return view.notice.has_value(); });
    ASSERT_NE(withMessage, views.end());
    // For 4194304 bytes the last position is 4194001.
    EXPECT_EQ(withMessage->status, progress((size - 1) / 1000 * 1000 + 1));
}

// ---------------------------------------------------------------------------
// Files beyond 2 GiB: sizes, counters and positions are 64-bit.

TEST(WindowModelScan, ScansASparseFileBeyondTwoGibibytesToItsEnd) {
    ModelFixture run({.pauseAfterDone = {}, .progressInterval = std::chrono::milliseconds(16)});
    const auto path = run.folder.path("large.bin");
    // The 64-bit operand matters: shifting a plain int 2 by 30 would overflow. The size,
    // 2147487744, is just above the largest 32-bit signed value.
    const std::int64_t size = (std::int64_t{2} << 30) + 4096;
    {
        // Creates the empty file; the temporary stream closes it at the end of the statement,
        // before the file is resized.
        std::ofstream(path, std::ios::binary).write("", 0);
        std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        // Opened for reading and writing so that the length is kept; an output-only stream would
        // cut the file to nothing. The enclosing block closes the stream, which writes the text
        // out before the scan starts.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(size - 100);
        file << "0261 ME7.5";
    }
    run.choose(Panel::Lower, Me7);
    run.scanPath(Panel::Lower, path);

    EXPECT_EQ(run.view().lower.lines, Strings{"0261 ME7.5"});
    EXPECT_EQ(run.view().lower.sizeText, std::to_string(size) + " bajtů");
    // The match lies after the file's last position, which is shown before it.
    const Strings texts = run.statusTexts();
    const auto analysing = std::ranges::find(texts, "analyzuji data");
    ASSERT_NE(analysing, texts.begin());
    ASSERT_NE(analysing, texts.end());
    // The last position is 2147487001, itself beyond 32 bits; the text written near the end begins
    // at byte 2147487645.
    EXPECT_EQ(*(analysing - 1), progress((size - 1) / 1000 * 1000 + 1));
}

} // namespace
