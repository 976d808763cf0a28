// "Neznámý typ" in the upper panel: the drop-down moves up the list, a pass
// for each type, until one yields.

#include "ModelFixture.h"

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

long passes(const ModelFixture& run) {
    return std::ranges::count(run.statusTexts(), "prohledávám soubor: 1");
}

TEST(UnknownTypeRetry, TriesTheTypesUpTheListUntilOneYields) {
    ModelFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, filler(50) + "5WK9 SIM266" + filler(100));

    EXPECT_EQ(run.typeSteps(), (std::vector<int>{3, 2}));
    EXPECT_EQ(passes(run), 3);
    EXPECT_EQ(run.view().upper.type.index, Siemens);
    EXPECT_EQ(run.view().upper.type.text, "Siemens");
    EXPECT_EQ(run.view().upper.lines, Strings{"5WK9 SIM266"});
    EXPECT_TRUE(run.messages().empty());
    EXPECT_TRUE(run.view().upper.buttonEnabled);

    // The type found is loaded: the next scan tries it first...
    run.forget();
    run.scan(upper, "SIM 3");
    EXPECT_TRUE(run.typeSteps().empty());
    EXPECT_EQ(run.view().upper.lines, Strings{"SIM 3"});
    // ...and the mode stays on: from there up the list once more.
    run.forget();
    run.scan(upper, filler(10));
    EXPECT_EQ(run.typeSteps(), (std::vector<int>{1, 0, -1}));
}

TEST(UnknownTypeRetry, StopsAtTheFirstTypeThatYields) {
    ModelFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, filler(40) + "EDC16" + filler(100) + "IAW MAR 1" + filler(100));
    EXPECT_EQ(run.view().upper.type.index, kvarnol::unknownTypeIndex - 1);
    EXPECT_EQ(run.view().upper.lines, Strings{"IAW MAR 1"}); // not the EDC identification
}

TEST(UnknownTypeRetry, EndsWithTheNoControlUnitMessageWhenNoTypeYields) {
    for (const std::string& bytes : {std::string("no marker here"), std::string()}) {
        SCOPED_TRACE(bytes);
        ModelFixture run;
        run.choose(upper, kvarnol::unknownTypeIndex);
        run.scan(upper, bytes);

        EXPECT_EQ(run.typeSteps(), (std::vector<int>{3, 2, 1, 0, -1}));
        EXPECT_EQ(run.view().upper.type.text, "");
        EXPECT_EQ(passes(run), bytes.empty() ? 0 : 5);
        EXPECT_EQ(run.messages(), Strings{noControlUnitMessage(run.folder.path("ecu.bin"))});
        EXPECT_FALSE(run.view().upper.buttonEnabled);
        // No not-found report: no "chyba" now, nor at a later match.
        run.choose(Panel::Lower, Me7);
        run.scan(Panel::Lower, "ME7 1");
        EXPECT_EQ(std::ranges::count(run.statusTexts(), "chyba"), 0);
    }
}

TEST(UnknownTypeRetry, EachPassAfterTheFirstRunsWithItsWholeRow) {
    ModelFixture run;
    // An earlier match left the drop-down at "Magnetti Marelli"...
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(upper, "MAR 1");
    ASSERT_EQ(run.view().upper.type.index, Marelli);
    // ...and the lower panel has loaded "Bosch EDCxxx", which stops at the first match.
    run.choose(Panel::Lower, Edc);
    run.forget();
    run.scan(upper, "SIM 1" + filler(100) + "SIM 2");

    EXPECT_EQ(run.typeSteps(), std::vector<int>{2});
    EXPECT_EQ(run.view().upper.lines, (Strings{"SIM 1", "SIM 2"}));
}

TEST(UnknownTypeRetry, InNormalModeNoItemSelectedGivesBothMessagesInOrder) {
    ModelFixture run;
    run.choose(upper, Me7);
    run.choose(upper, -1);
    run.scan(upper, "nothing");

    const auto messages = run.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].ends_with("v rozbalovacím menu."));
    EXPECT_EQ(messages[1], noControlUnitMessage(run.folder.path("ecu.bin")));
    EXPECT_TRUE(run.typeSteps().empty());
}

TEST(UnknownTypeRetry, ALowerPanelScanNeverRetries) {
    ModelFixture run;
    run.choose(upper, kvarnol::unknownTypeIndex);
    run.scan(Panel::Lower, "SIM 1");
    EXPECT_TRUE(run.typeSteps().empty());
    EXPECT_EQ(run.messages().size(), 1u);
}

} // namespace
