#include "TypeSelection.h"
#include "RecordingWindow.h"

#include <gtest/gtest.h>

using kvarnol::Panel;

namespace {

struct Choice {
    Panel panel;
    int index;
};

struct ProfilePart {
    std::string Marker1, Marker2, Marker3;
    int BackOffset, IdLength, RepeatSearch, UnknownTypeMode;
    bool operator==(const ProfilePart&) const = default;
};

// A marker byte as the table of types writes it: two hex digits, or
// nothing for no byte.
std::string hexText(std::optional<std::uint8_t> byte) {
    if (!byte)
        return "";
    constexpr const char* digits = "0123456789ABCDEF";
    return {digits[*byte >> 4], digits[*byte & 0xF]};
}

ProfilePart profilePartOf(const kvarnol::SearchState& state) {
    return {hexText(state.Marker1),
            hexText(state.Marker2),
            hexText(state.Marker3),
            state.BackOffset,
            state.IdLength,
            state.RepeatSearch ? 1 : 0,
            state.UnknownTypeMode ? 1 : 0};
}

void choose(kvarnol::SearchState& state, RecordingWindow& window, Choice choice) {
    if (choice.panel == Panel::Upper)
        kvarnol::chooseUpperType(state, window, choice.index);
    else
        kvarnol::chooseLowerType(state, window, choice.index);
}

struct SelectionCase {
    const char* name;
    std::vector<Choice> choices;
    ProfilePart expected;
    friend void PrintTo(const SelectionCase& selection, std::ostream* out) {
        *out << selection.name;
    }
};

class TypeSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(TypeSelection, LeavesTheProfileOfTheLatestChoiceInEitherPanel) {
    kvarnol::SearchState state;
    RecordingWindow window;
    for (const auto& choice : GetParam().choices)
        choose(state, window, choice);
    EXPECT_EQ(profilePartOf(state), GetParam().expected);
}

constexpr Panel upper = Panel::Upper;
constexpr Panel lower = Panel::Lower;

INSTANTIATE_TEST_SUITE_P(
    SharedState, TypeSelection,
    testing::Values(
        SelectionCase{"SiemensInTheUpperPanel", {{upper, 2}}, {"53", "49", "4D", 44, 80, 1, 0}},
        SelectionCase{
            "EdcStopsAtTheFirstMatch", {{upper, 2}, {lower, 0}}, {"45", "44", "43", 30, 100, 0, 0}},
        SelectionCase{"Me7", {{lower, 1}}, {"4D", "45", "37", 10, 80, 1, 0}},
        SelectionCase{"Marelli", {{lower, 3}}, {"4D", "41", "52", 25, 60, 1, 0}},
        SelectionCase{
            "UnknownKeepsTheRepeatFlag", {{upper, 1}, {upper, 4}}, {"", "", "", 25, 60, 1, 1}},
        SelectionCase{"UnknownAsTheFirstChoice", {{upper, 4}}, {"", "", "", 25, 60, 0, 1}},
        SelectionCase{"LowerChoiceKeepsUnknownTypeMode",
                      {{upper, 4}, {lower, 0}},
                      {"45", "44", "43", 30, 100, 0, 1}},
        SelectionCase{"UpperChoiceMakesTheLowerScanUseIt",
                      {{upper, 2}, {lower, 3}},
                      {"4D", "41", "52", 25, 60, 1, 0}},
        SelectionCase{"UpperTextOfNoItemEndsUnknownTypeMode",
                      {{upper, 4}, {upper, -1}},
                      {"", "", "", 25, 60, 0, 0}},
        SelectionCase{"LowerTextOfNoItemChangesNothing",
                      {{upper, 2}, {lower, -1}},
                      {"53", "49", "4D", 44, 80, 1, 0}},
        SelectionCase{"NoItemAtStart", {{upper, -1}, {lower, -1}}, {"", "", "", 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypeSelection, StartsWithEverythingEmptyOrZero) {
    const kvarnol::SearchState state;
    EXPECT_EQ(profilePartOf(state), (ProfilePart{"", "", "", 0, 0, 0, 0}));
    EXPECT_EQ(state.SearchFileName, "");
    EXPECT_FALSE(state.ActivePanel);
    EXPECT_EQ(state.MarkerPos, 0);
    EXPECT_FALSE(state.ErrorShown);
}

TEST(TypeSelection, EnablesOnlyItsOwnPanelsButtonWhateverTheIndex) {
    for (const int index : {-1, 0, 4}) {
        kvarnol::SearchState state;
        RecordingWindow window;
        kvarnol::chooseUpperType(state, window, index);
        EXPECT_EQ(window.calls, std::vector<std::string>{"setButtonEnabled Upper true"});
    }
    kvarnol::SearchState state;
    RecordingWindow window;
    kvarnol::chooseLowerType(state, window, -1);
    EXPECT_EQ(window.calls, std::vector<std::string>{"setButtonEnabled Lower true"});
}

TEST(TypeSelection, LoadTypeIgnoresIndexesOutsideTheKnownTypes) {
    kvarnol::SearchState state;
    kvarnol::loadType(state, 2);
    for (const int index : {-1, 4, 5})
        kvarnol::loadType(state, index);
    EXPECT_EQ(profilePartOf(state), (ProfilePart{"53", "49", "4D", 44, 80, 1, 0}));
}

} // namespace
