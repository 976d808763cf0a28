#include "IdentityComparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvarnol::FileIdentity;
using kvarnol::IdentityPart;

FileIdentity identified(const std::string& line, const std::string& software) {
    FileIdentity identity;
    identity.type = "me7";
    identity.lines = {line};
    identity.numbers.software = software;
    return identity;
}

FileIdentity nothingFound(std::optional<std::string> software = std::nullopt) {
    FileIdentity identity;
    identity.numbers.software = std::move(software);
    return identity;
}

FileIdentity withChecksums(FileIdentity identity, std::optional<bool> valid) {
    identity.checksumsValid = valid;
    return identity;
}

TEST(IdentityComparison, TellsWhatDiffersApartFromFailingChecksums) {
    const FileIdentity original = identified("40/1/ME7.5", "1037362287");
    struct Case {
        std::string name;
        FileIdentity original;
        FileIdentity tuned;
        std::vector<IdentityPart> differing;
        bool checksumsFail;
    };
    const std::vector<Case> cases{
        {"equal", original, original, {}, false},
        {"another software number",
         original,
         identified("40/1/ME7.5", "1037362395"),
         {IdentityPart::Software},
         false},
        {"the tuned file's checksums fail", original, withChecksums(original, false), {}, true},
        {"both",
         original,
         withChecksums(identified("40/1/ME7.6", "1037362395"), false),
         {IdentityPart::Identification, IdentityPart::Software},
         true},
        {"the original's checksums fail", withChecksums(original, false), original, {}, false},
        {"the tuned file not checked", original, withChecksums(original, std::nullopt), {}, false},
        {"nothing found in either", nothingFound(), nothingFound(), {}, false},
        {"nothing found in either, numbers differ",
         nothingFound("1037362287"),
         nothingFound("1037362395"),
         {IdentityPart::Software},
         false},
        {"nothing found in the tuned file",
         original,
         nothingFound("1037362287"),
         {IdentityPart::Type, IdentityPart::Identification},
         false},
        {"nothing found in the original",
         nothingFound("1037362287"),
         original,
         {IdentityPart::Type, IdentityPart::Identification},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kvarnol::IdentityVerdict verdict = kvarnol::compareIdentities(c.original, c.tuned);
        EXPECT_EQ(verdict.differing, c.differing);
        EXPECT_EQ(verdict.tunedChecksumsFail, c.checksumsFail);
        EXPECT_EQ(verdict.agree(), c.differing.empty() && !c.checksumsFail);
    }
}

// Each number that differs alone is named as its own part, whatever it
// differs from: another value, or none.
TEST(IdentityComparison, NamesEachNumberThatDiffers) {
    struct Case {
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
            if (original.numbers.*c.number == other)
                continue;
            EXPECT_EQ(kvarnol::compareIdentities(original, tuned).differing,
                      std::vector<IdentityPart>{c.part});
        }
    }
}

} // namespace
