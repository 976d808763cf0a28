/*
 * Checks how a file's checksum report becomes the caption, state text and tone of its row in the
 * strip. Each case builds the report by hand, so no file is read and no checksum is calculated.
 */
#include "search/Strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::Me7Structure;
using kvarnol::Tone;

// A file's checksums in the strip, from the check's report as it stands:
// an incomplete check is never just "v pořádku", and names in Czech what
// was not found.
TEST(Strip, TellsAFilesChecksumsAndWhatWasNotFound) {
    struct Case {
        int checked;
        std::vector<Me7Structure> notFound;
        int failures;
        std::string state;
        Tone tone;
    };
    // Failures decide first: the last case has one and also a structure not found, yet it reads
    // only "1 z 36 chybné" with a warning. Without failures, a structure not found lowers the tone
    // to caution and is named after the count.
    const std::vector<Case> cases{
        {71, {}, 0, "v pořádku (71)", Tone::Plain},
        {71, {}, 4, "4 z 71 chybné", Tone::Warning},
        {36, {Me7Structure::MainData}, 0, "v pořádku (36), nenalezeno: hlavní data", Tone::Caution},
        {40,
         {Me7Structure::Boot, Me7Structure::Multipoint, Me7Structure::MainProgram,
          Me7Structure::MainData, Me7Structure::RsaSignature},
         0,
         "v pořádku (40), nenalezeno: boot, multipoint, hlavní program, hlavní data, podpis RSA",
         Tone::Caution},
        {36, {Me7Structure::RsaSignature}, 1, "1 z 36 chybné", Tone::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        kvarnol::FileDetails details;
        details.checksums.kindsFound = {kvarnol::Me7ChecksumKind::MainDataCrc};
        details.checksums.checked = c.checked;
        // The entries are all alike, since the expected text depends on how many there are, not on
        // what they hold.
        for (int i = 0; i < c.failures; ++i)
            details.checksums.failures.push_back({kvarnol::Me7ChecksumKind::MainDataCrc,
                                                  kvarnol::Me7Fault::WrongValue, 1, 16, 1u, 2u});
        details.checksums.notFound = c.notFound;
        const kvarnol::StripFileRows rows = kvarnol::stripRowsOf(kvarnol::Panel::Lower, details);
        EXPECT_EQ(rows.checksumsCaption + rows.checksumsState, "Kontrolní součty: " + c.state);
        EXPECT_EQ(rows.checksumsTone, c.tone);
    }

    // Details with an untouched report must read as not checked, in a plain tone, and not as zero
    // checksums in order.
    const kvarnol::StripFileRows notChecked =
        kvarnol::stripRowsOf(kvarnol::Panel::Lower, kvarnol::FileDetails{});
    EXPECT_EQ(notChecked.checksumsState, "nekontrolováno");
    EXPECT_EQ(notChecked.checksumsTone, Tone::Plain);
}

} // namespace
