/*
 * Checks compareIdentities on pairs of identities built by hand, no firmware image being read.
 * Small builders fill in only the fields a case needs, and tables of cases pair an original and a
 * tuned identity with the verdict expected. The first test covers type, identification lines,
 * software number and checksums together; the second changes one number at a time, so that no
 * difference can hide behind another.
 */
#include "engine/IdentityComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::FileIdentity;
using kvarnol::IdentityPart;
using kvarnol::Me7Verdict;

// Sets the software number alone among the numbers and leaves the checksums at their default; a
// case that depends on a checksum verdict adds it through withChecksums.
FileIdentity identified(const std::string& line, const std::string& software) {
    FileIdentity identity;
    identity.type = "me7";
    identity.lines = {line};
    identity.numbers.software = software;
    return identity;
}

// Type and lines stay as a new FileIdentity has them, so two of these can differ in their software
// number only. Its untouched checksums are what the cases below expect as NotChecked.
FileIdentity nothingFound(std::optional<std::string> software = std::nullopt) {
    FileIdentity identity;
    identity.numbers.software = std::move(software);
    return identity;
}

// Works on its own copy, so one original can serve many cases with different verdicts.
FileIdentity withChecksums(FileIdentity identity, Me7Verdict checksums) {
    identity.checksums = checksums;
    return identity;
}

// The tuned file's checksums come as they are, the original's not at all;
// only failing ones stand between the files and "agree".
TEST(IdentityComparison, TellsWhatDiffersApartFromTheTunedFilesChecksums) {
    const FileIdentity original =
        withChecksums(identified("40/1/ME7.5", "1037362287"), Me7Verdict::Valid);
    struct Case {
        std::string name;
        FileIdentity original;
        FileIdentity tuned;
        std::vector<IdentityPart> differing;
        Me7Verdict tunedChecksums;
        bool agree;
    };
    const std::vector<Case> cases{
        {"equal", original, original, {}, Me7Verdict::Valid, true},
        {"another software number",
         original,
         withChecksums(identified("40/1/ME7.5", "1037362395"), Me7Verdict::Valid),
         {IdentityPart::Software},
         Me7Verdict::Valid,
         false},
        {"the tuned file's checksums fail",
         original,
         withChecksums(original, Me7Verdict::Failed),
         {},
         Me7Verdict::Failed,
         false},
        {"both",
         original,
         withChecksums(identified("40/1/ME7.6", "1037362395"), Me7Verdict::Failed),
         {IdentityPart::Identification, IdentityPart::Software},
         Me7Verdict::Failed,
         false},
        {"the original's checksums fail",
         withChecksums(original, Me7Verdict::Failed),
         original,
         {},
         Me7Verdict::Valid,
         true},
        {"the tuned file not checked",
         original,
         withChecksums(original, Me7Verdict::NotChecked),
         {},
         Me7Verdict::NotChecked,
         true},
        {"the tuned file checked in part",
         original,
         withChecksums(original, Me7Verdict::Incomplete),
         {},
         Me7Verdict::Incomplete,
         true},
        {"nothing found in either",
         nothingFound(),
         nothingFound(),
         {},
         Me7Verdict::NotChecked,
         true},
        {"nothing found in either, numbers differ",
         nothingFound("1037362287"),
         nothingFound("1037362395"),
         {IdentityPart::Software},
         Me7Verdict::NotChecked,
         false},
        {"nothing found in the tuned file",
         original,
         nothingFound("1037362287"),
         {IdentityPart::Type, IdentityPart::Identification},
         Me7Verdict::NotChecked,
         false},
        {"nothing found in the original",
         nothingFound("1037362287"),
         original,
         {IdentityPart::Type, IdentityPart::Identification},
         Me7Verdict::Valid,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvarnol::IdentityVerdict verdict = kvarnol::compareIdentities(c.original, c.tuned);
        // Compares whole vectors, so the order of the parts counts too: for "both", ME7.5 against
        // ME7.6 and 1037362287 against 1037362395 must give Identification first, then Software.
        EXPECT_EQ(verdict.differing, c.differing);
        EXPECT_EQ(verdict.tunedChecksums, c.tunedChecksums);
        EXPECT_EQ(verdict.agree(), c.agree);
    }
}

// Each number that differs alone is named as its own part, whatever it
// differs from: another value, or none.
TEST(IdentityComparison, NamesEachNumberThatDiffers) {
    struct Case {
        // A pointer to member lets one loop set any of the five numbers and pair it with the part
        // that must be named.
        std::optional<std::string> kvarnol::FirmwareNumbers::*number;
        IdentityPart part;
    };
    using kvarnol::FirmwareNumbers;
    const std::vector<Case> cases{
        {&FirmwareNumbers::hardware, IdentityPart::Hardware},
        {&FirmwareNumbers::software, IdentityPart::Software},
        {&FirmwareNumbers::part, IdentityPart::Part},
        {&FirmwareNumbers::component, IdentityPart::Component},
        {&FirmwareNumbers::version, IdentityPart::Version},
    };
    const FileIdentity original = identified("40/1/ME7.5", "1037362287");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.part));
        for (const std::optional<std::string>& other :
             {std::optional<std::string>("0002X"), std::optional<std::string>()}) {
            FileIdentity tuned = original;
            tuned.numbers.*c.number = other;
            // With no value on either side nothing differs. The original has a software number
            // only, so the empty value is tried on that one alone, while "0002X" is tried on all
            // five.
            if (original.numbers.*c.number == other)
                continue;
            EXPECT_EQ(kvarnol::compareIdentities(original, tuned).differing,
                      std::vector<IdentityPart>{c.part});
        }
    }
}

} // namespace
