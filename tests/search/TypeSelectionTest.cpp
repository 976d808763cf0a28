/*
 * Checks how choices in the two drop-downs change the one search state both panels share. A choice
 * is applied through the panel's own function, and the resulting type and mode are flattened into
 * a ProfilePart that compares with a row of plain values. The order of choices matters, because a
 * choice may leave parts of the earlier one in place.
 */
#include "search/TypeSelection.h"

#include <gtest/gtest.h>

using kvarnol::Panel;

namespace {

struct Choice {
    Panel panel;
    int index;
};

// The two flags are kept as 0 or 1 so that a whole profile fits in one short row. The default
// comparison covers each field, so one EXPECT_EQ checks them all.
struct ProfilePart {
    std::string Marker1, Marker2, Marker3;
    int BackOffset, IdLength, RepeatSearch, UnknownTypeMode;
    bool operator==(const ProfilePart&) const = default;
};

// A marker byte as the table of types writes it: two hex digits, or
// nothing for no byte.
std::string hexText(std::optional<std::uint8_t> byte) {
    // No byte gives "", which stays distinct from a zero byte, "00". For 0x4D the high half 4
    // gives '4' and the low half 13 gives 'D'.
    if (!byte)
        return "";
    constexpr const char* digits = "0123456789ABCDEF";
    return {digits[*byte >> 4], digits[*byte & 0xF]};
}

// The state's type and mode in the rules' words.
ProfilePart profilePartOf(const kvarnol::SearchState& state) {
    return {hexText(state.type.marker[0]), hexText(state.type.marker[1]),
            hexText(state.type.marker[2]), state.type.backOffset,
            state.type.windowLength,       state.type.scansOnAfterMatch ? 1 : 0,
            state.unknownTypeMode ? 1 : 0};
}

// The user picks the item, or types a text that begins none (-1).
void choose(kvarnol::SearchState& state, Choice choice) {
    // With index -1 there is no item to take the text from, so "x" stands in for what the user
    // typed.
    const kvarnol::TypeChoice shown{choice.index,
                                    choice.index < 0 ? "x" : kvarnol::itemText(choice.index)};
    if (choice.panel == Panel::Upper)
        kvarnol::chooseUpperType(state, shown);
    else
        kvarnol::chooseLowerType(state, shown);
}

struct SelectionCase {
    const char* name;
    std::vector<Choice> choices;
    ProfilePart expected;
    // GoogleTest prints a failing parameter through this, giving the case's name instead of the
    // object's raw bytes.
    friend void PrintTo(const SelectionCase& selection, std::ostream* out) {
        *out << selection.name;
    }
};

class TypeSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(TypeSelection, LeavesTheProfileOfTheLatestChoiceInEitherPanel) {
    kvarnol::SearchState state;
    for (const auto& choice : GetParam().choices)
        choose(state, choice);
    EXPECT_EQ(profilePartOf(state), GetParam().expected);
}

constexpr Panel upper = Panel::Upper;
constexpr Panel lower = Panel::Lower;

// A profile lists the three marker bytes, the back offset, the window length, the repeat flag and
// the unknown-type mode. The unknown type clears the markers and sets 25 and 60 but leaves the
// repeat flag: after item 1 it stays 1, as the first choice it stays 0. Only the upper panel's
// choices switch the mode, so a lower choice made after it loads its own type and still ends in 1.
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
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(profilePartOf(state), (ProfilePart{"", "", "", 0, 0, 0, 0}));
    EXPECT_EQ(state.fileName, "");
    EXPECT_FALSE(state.notFoundReported);
    // Both drop-downs show the first type's text with no item selected.
    for (const auto& choice : {state.upperChoice, state.lowerChoice}) {
        EXPECT_EQ(choice.index, -1);
        EXPECT_EQ(choice.text, "Bosch EDCxxx");
    }
}

// What each drop-down shows is kept for the not-found message and, in the
// upper panel, as where the unknown-type retry starts.
TEST(TypeSelection, KeepsWhatEachDropDownShows) {
    kvarnol::SearchState state;
    kvarnol::chooseUpperType(state, {4, "Neznámý typ"});
    kvarnol::chooseLowerType(state, {-1, "Sie"});
    EXPECT_EQ(state.upperChoice.index, 4);
    EXPECT_EQ(state.lowerChoice.text, "Sie");
    EXPECT_EQ(kvarnol::typeItems(Panel::Upper).back(), "Neznámý typ");
    // The lower list has just the four known types; the upper one adds the unknown type as its
    // fifth item, index 4.
    EXPECT_EQ(kvarnol::typeItems(Panel::Lower).size(), 4u);
}

TEST(TypeSelection, LoadTypeIgnoresIndexesOutsideTheKnownTypes) {
    kvarnol::SearchState state;
    kvarnol::loadType(state, 2);
    // Index 4 is the unknown type, which has no row of its own, and 5 lies past both lists. The
    // profile loaded for 2 must survive all three calls.
    for (const int index : {-1, 4, 5})
        kvarnol::loadType(state, index);
    EXPECT_EQ(profilePartOf(state), (ProfilePart{"53", "49", "4D", 44, 80, 1, 0}));
}

} // namespace
