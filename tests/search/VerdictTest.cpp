/*
 * Checks how the comparison of two files' identities, together with the second file's checksum
 * result, becomes one sentence and one tone. The first test feeds finished verdicts to the text
 * and tone functions. The second starts from the panels' findings and goes through facts and
 * identities to the verdict, to show which file's report counts.
 */
#include "search/Verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::IdentityPart;
using kvarnol::Me7Verdict;
using kvarnol::Tone;

// The lower file's checksums are said apart from what differs, never as a
// difference; the verdict reads as agreement only where they were all
// checked and hold, and a verdict that differs stays a warning.
TEST(Verdict, SaysTheLowerFilesChecksumsApartFromWhatDiffers) {
    struct Case {
        std::vector<IdentityPart> differing;
        Me7Verdict checksums;
        std::string text;
        Tone tone;
    };
    // Any differing part makes the tone a warning, whatever the checksums say. With nothing
    // differing the checksums decide: valid gives agreement, failed a warning, and not checked or
    // incomplete only caution. The text joins the two statements with ", ale" when the identities
    // agree and with a semicolon when they differ.
    const std::vector<Case> cases{
        {{}, Me7Verdict::Valid, "Identifikace se shodují.", Tone::Agreement},
        {{IdentityPart::Software}, Me7Verdict::Valid, "Identifikace se liší: SW.", Tone::Warning},
        {{},
         Me7Verdict::Failed,
         "Identifikace se shodují, ale kontrolní součty souboru 2 jsou chybné.",
         Tone::Warning},
        {{IdentityPart::Type, IdentityPart::Software},
         Me7Verdict::Failed,
         "Identifikace se liší: typ, SW; kontrolní součty souboru 2 jsou chybné.",
         Tone::Warning},
        {{},
         Me7Verdict::NotChecked,
         "Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny.",
         Tone::Caution},
        {{IdentityPart::Software},
         Me7Verdict::NotChecked,
         "Identifikace se liší: SW; kontrolní součty souboru 2 nebyly ověřeny.",
         Tone::Warning},
        {{},
         Me7Verdict::Incomplete,
         "Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny všechny.",
         Tone::Caution},
        {{IdentityPart::Identification},
         Me7Verdict::Incomplete,
         "Identifikace se liší: identifikace; kontrolní součty souboru 2 nebyly ověřeny všechny.",
         Tone::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const kvarnol::IdentityVerdict verdict{c.differing, c.checksums};
        EXPECT_EQ(kvarnol::verdictText(verdict), c.text);
        EXPECT_EQ(kvarnol::verdictTone(verdict), c.tone);
    }
}

// Builds a report by hand with one kind found, `checked` sums and as many identical failures as
// asked for. The structures not found are passed separately, so a report can be incomplete without
// having failed.
kvarnol::Me7ChecksumReport checkedReport(int checked, std::vector<kvarnol::Me7Structure> notFound,
                                         int failures = 0) {
    kvarnol::Me7ChecksumReport report;
    report.kindsFound = {kvarnol::Me7ChecksumKind::Multipoint};
    report.checked = checked;
    for (int i = 0; i < failures; ++i)
        report.failures.push_back(
            {kvarnol::Me7ChecksumKind::Multipoint, kvarnol::Me7Fault::WrongValue, 1, 16, 1u, 2u});
    report.notFound = std::move(notFound);
    return report;
}

// The panels' files as the model holds them, their checksums' reports as
// the check gave them: the lower file's decide, the upper file's do not.
TEST(Verdict, OfThePanelsTakesTheLowerFilesChecksumsAsTheyWereReported) {
    // Only the checksum reports are filled in, so the two identities have nothing to differ in and
    // the tone depends on the checksums alone. `details` is optional and empty at first, hence the
    // emplace() before a report can be stored.
    const auto verdictOf = [](kvarnol::Me7ChecksumReport upper, kvarnol::Me7ChecksumReport lower) {
        kvarnol::PanelFindings upperFindings;
        kvarnol::PanelFindings lowerFindings;
        upperFindings.details.emplace().checksums = std::move(upper);
        lowerFindings.details.emplace().checksums = std::move(lower);
        return kvarnol::compareIdentities(identityOf(kvarnol::factsOf(upperFindings)),
                                          identityOf(kvarnol::factsOf(lowerFindings)));
    };
    const kvarnol::Me7ChecksumReport valid = checkedReport(71, {});
    const kvarnol::Me7ChecksumReport incomplete =
        checkedReport(36, {kvarnol::Me7Structure::MainData});
    const kvarnol::Me7ChecksumReport failing = checkedReport(71, {}, 4);

    // The upper file's failures must not count. If they did, the tone would be a warning, not the
    // caution that the incomplete lower report gives.
    auto verdict = verdictOf(failing, incomplete);
    EXPECT_EQ(verdict.tunedChecksums, Me7Verdict::Incomplete);
    EXPECT_EQ(kvarnol::verdictTone(verdict), Tone::Caution);

    EXPECT_EQ(kvarnol::verdictTone(verdictOf(incomplete, valid)), Tone::Agreement);
    // An empty lower report means nothing was checked, which must not pass for agreement even
    // beside a valid upper file.
    verdict = verdictOf(valid, {});
    EXPECT_EQ(verdict.tunedChecksums, Me7Verdict::NotChecked);
    EXPECT_EQ(kvarnol::verdictTone(verdict), Tone::Caution);
    EXPECT_EQ(kvarnol::verdictTone(verdictOf(valid, failing)), Tone::Warning);
}

} // namespace
