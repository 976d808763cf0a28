#include "maps/Scaling.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvarnol::maps;

// What an equation gives: one value for each stored number, or a reason
// and no value. A comma separates function arguments; anywhere else it
// would make a list of values, of which muparser gives the last.
TEST(Scaling, GivesOneValueOrAReason) {
    const struct {
        const char* equation;
        double value; // of X = 10, where it works
        const char* problem;
    } cases[] = {
        {"X", 10, ""},
        {"x*0.75-48.0", -40.5, ""},
        {"(X-64)*0.5", -27, ""},
        {"min(X,5)", 5, ""},
        {"X*1,5", 0,
         "equation \"X*1,5\": gives 2 values separated by \",\" (a decimal point is \".\")"},
        {"1,2,X", 0,
         "equation \"1,2,X\": gives 3 values separated by \",\" (a decimal point is \".\")"},
        {"X*(2", 0, "equation \"X*(2\": "},
        {"Y+1", 0, "equation \"Y+1\": "},
    };
    for (const auto& c : cases) {
        const Scaling scaling(c.equation);
        EXPECT_EQ(scaling.problem().substr(0, std::string(c.problem).size()), c.problem)
            << c.equation;
        EXPECT_EQ(scaling.works(), std::string(c.problem).empty()) << c.equation;
        if (scaling.works()) {
            EXPECT_DOUBLE_EQ(scaling(10), c.value) << c.equation;
        }
    }
}

// A huge equation is quoted by its first 80 characters, in muparser's
// message too.
TEST(Scaling, QuotesALongEquationCut) {
    for (const std::string& equation :
         {std::string(30000, 'X'), "X+" + std::string(200, 'a'), std::string(25000, '(')}) {
        const Scaling scaling(equation);
        ASSERT_FALSE(scaling.works());
        const std::string quoted = "equation \"" + equation.substr(0, 80) + "…\": ";
        EXPECT_EQ(scaling.problem().substr(0, quoted.size()), quoted);
        EXPECT_LT(scaling.problem().size(), 300u) << scaling.problem();
    }
}

// The scalings of many distinct equations: each is built again when it has
// left those kept, and one held stays valid.
TEST(Scaling, KeepsTheRecentlyUsedAndHoldsWhatIsHeld) {
    Scalings scalings;
    const auto first = scalings.of("X*2");
    EXPECT_EQ(scalings.of("X*2"), first);
    for (std::size_t i = 0; i < Scalings::kept; ++i)
        scalings.of("X+" + std::to_string(i));
    EXPECT_EQ((*first)(3), 6);
    EXPECT_NE(scalings.of("X*2"), first);
}
