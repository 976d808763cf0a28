#include "Verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::IdentityPart;
using kvarnol::Me7Verdict;

// A failing checksum is said apart from what differs, never as a
// difference.
TEST(Verdict, SaysFailingChecksumsApartFromWhatDiffers) {
    struct Case {
        kvarnol::IdentityVerdict verdict;
        std::string text;
    };
    const std::vector<Case> cases{
        {{{}, Me7Verdict::Valid}, "Identifikace se shodují."},
        {{{IdentityPart::Software}, Me7Verdict::Valid}, "Identifikace se liší: SW."},
        {{{}, Me7Verdict::Failed},
         "Identifikace se shodují, ale kontrolní součty souboru 2 jsou chybné."},
        {{{IdentityPart::Type, IdentityPart::Software}, Me7Verdict::Failed},
         "Identifikace se liší: typ, SW; kontrolní součty souboru 2 jsou chybné."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvarnol::verdictText(c.verdict), c.text);
}

} // namespace
