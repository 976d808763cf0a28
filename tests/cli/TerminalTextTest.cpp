#include "cli/TerminalText.h"

#include <gtest/gtest.h>

namespace {

using kvarnol::cli::nameForTerminal;

TEST(NameForTerminal, ShowsControlCharactersEscapedAsLsDoesAndOtherNamesAsTheyAre) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"unit.bin", "unit.bin"},
        {"my unit.bin", "my unit.bin"},
        {"řídící jednotka.bin", "řídící jednotka.bin"},
        {"a\033[2Jb.bin", "'a'$'\\033''[2Jb.bin'"},     // clears the screen
        {"bell\a.bin", "'bell'$'\\a''.bin'"},           // rings
        {"two\nlines", "'two'$'\\n''lines'"},           // passes for two names
        {"it's\x7f", "'it'\\''s'$'\\177'"},             // a quote inside quotes
        {"\033]0;title\a", "$'\\033'']0;title'$'\\a'"}, // retitles the window
        {"\xc2\x9b"
         "2J",
         "$'\\302\\233''2J'"},          // the one-character escape
        {"\xff.bin", "$'\\377''.bin'"}, // no UTF-8
        {"\xe2\x82", "$'\\342\\202'"},  // cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameForTerminal(c.name), c.shown) << c.shown;
}

} // namespace
