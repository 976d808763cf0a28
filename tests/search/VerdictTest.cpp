#include "Verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::IdentityPart;

// A failing checksum is said apart from what differs, never as a
// difference.
TEST(Verdict, SaysFailingChecksumsApartFromWhatDiffers) {
    struct Case {
        kvarnol::IdentityVerdict verdict;
        std::string text;
    };
    const std::vector<Case> cases{
        {{{}, false}, "Identifikace se shodují."},
        {{{IdentityPart::Software}, false}, "Identifikace se liší: SW."},
        {{{}, true}, "Identifikace se shodují, ale kontrolní součty souboru 2 jsou chybné."},
        {{{IdentityPart::Type, IdentityPart::Software}, true},
         "Identifikace se liší: typ, SW; kontrolní součty souboru 2 jsou chybné."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvarnol::verdictText(c.verdict), c.text);
}

} // namespace
