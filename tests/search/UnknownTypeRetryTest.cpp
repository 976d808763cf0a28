#include "ScanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using kvarnol::Panel;
using Strings = std::vector<std::string>;

namespace {

constexpr Panel upper = Panel::Upper;

std::string noControlUnitMessage(const std::string& path) {
    return "V souboru " + path +
           " se nepodařilo najít identifikační řetězec pro žádnou řídící jednotku.";
}

// The drop-down moves of a run, as "setTypeIndex Upper N" calls.
Strings typeMoves(const RecordingWindow& window) {
    Strings moves;
    std::ranges::copy_if(window.calls, std::back_inserter(moves),
                         [](const std::string& call) { return call.starts_with("setTypeIndex"); });
    return moves;
}

long passes(const RecordingWindow& window) {
    return std::ranges::count(window.statusTexts(), "prohledávám soubor: 1");
}

TEST(UnknownTypeRetry, TriesTheTypesUpTheListUntilOneYields) {
    ScanFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, filler(50) + "5WK9 SIM266" + filler(100));

    EXPECT_EQ(typeMoves(run.window), (Strings{"setTypeIndex Upper 3", "setTypeIndex Upper 2"}));
    EXPECT_EQ(passes(run.window), 3);
    EXPECT_EQ(run.window.typeIndexes[upper], 2);
    EXPECT_EQ(run.window.result(upper), "5WK9 SIM266\r\n");
    EXPECT_TRUE(run.window.messages().empty());
    EXPECT_TRUE(run.window.buttonEnabled(upper));
    // The state holds the row of the type found, and the mode stays on.
    EXPECT_EQ(run.state.Marker1, 0x53); // "S"
    EXPECT_EQ(run.state.BackOffset, 44);
    EXPECT_TRUE(run.state.UnknownTypeMode);
}

TEST(UnknownTypeRetry, StopsAtTheFirstTypeThatYields) {
    ScanFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, filler(40) + "EDC16" + filler(100) + "IAW MAR 1" + filler(100));
    EXPECT_EQ(run.window.typeIndexes[upper], kvarnol::unknownTypeIndex - 1);
    EXPECT_EQ(run.window.result(upper), "IAW MAR 1\r\n"); // not the EDC identification
}

TEST(UnknownTypeRetry, EndsWithTheNoControlUnitMessageWhenNoTypeYields) {
    for (const std::string& bytes : {std::string("no marker here"), std::string()}) {
        ScanFixture run;
        run.choose(upper, kvarnol::unknownTypeIndex);
        run.window.calls.clear();
        run.scan(upper, bytes);

        EXPECT_EQ(typeMoves(run.window),
                  (Strings{"setTypeIndex Upper 3", "setTypeIndex Upper 2", "setTypeIndex Upper 1",
                           "setTypeIndex Upper 0", "setTypeIndex Upper -1"}));
        EXPECT_EQ(passes(run.window), bytes.empty() ? 0 : 5);
        EXPECT_EQ(run.window.messages(), Strings{noControlUnitMessage(run.folder.path("ecu.bin"))});
        // No not-found report: no "chyba", and ErrorShown as it was.
        EXPECT_EQ(std::ranges::count(run.window.statusTexts(), "chyba"), 0);
        EXPECT_FALSE(run.state.ErrorShown);
        EXPECT_FALSE(run.window.buttonEnabled(upper));
    }
}

TEST(UnknownTypeRetry, EachPassAfterTheFirstRunsWithItsWholeRow) {
    ScanFixture run;
    // An earlier match left the drop-down at "Magnetti Marelli"...
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, "MAR 1");
    ASSERT_EQ(run.window.typeIndexes[upper], Marelli);
    // ...and the lower panel has loaded "Bosch EDCxxx", which stops at the first match.
    run.choose(Panel::Lower, Edc);
    run.window.calls.clear();
    run.scan(upper, "SIM 1" + filler(100) + "SIM 2");

    EXPECT_EQ(typeMoves(run.window), Strings{"setTypeIndex Upper 2"});
    EXPECT_EQ(run.window.result(upper), "SIM 1\r\nSIM 2\r\n");
}

TEST(UnknownTypeRetry, InNormalModeNoItemSelectedGivesBothMessagesInOrder) {
    ScanFixture run;
    run.choose(upper, Me7);
    run.choose(upper, -1);
    run.scan(upper, "nothing");

    const auto messages = run.window.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].ends_with("v rozbalovacím menu."));
    EXPECT_EQ(messages[1], noControlUnitMessage(run.folder.path("ecu.bin")));
    EXPECT_TRUE(typeMoves(run.window).empty());
}

TEST(UnknownTypeRetry, ALowerPanelScanNeverRetries) {
    ScanFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(Panel::Lower, "SIM 1");
    EXPECT_TRUE(typeMoves(run.window).empty());
    EXPECT_EQ(run.window.messages().size(), 1u);
}

} // namespace
