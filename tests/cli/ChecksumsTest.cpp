// What kvarnol-id says of a file's checksums, and what the tuned file's
// decide in a comparison, from reports made by hand: the check's report is
// taken as it stands, whichever states the check gives today.

#include "cli/Checksums.h"
#include "cli/Compare.h"

#include "comparison/FirmwareFacts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using kvarnol::Me7ChecksumKind;
using kvarnol::Me7ChecksumReport;
using kvarnol::Me7Fault;
using kvarnol::Me7Structure;
using nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// Puts the given parts into a report without checking that they fit together. The three kinds are
// the same in each report made here, so one report can hold the RSA signature both as a kind found
// and as a structure not found; the tests below rely on each list being used as it stands.
Me7ChecksumReport report(int checked, std::vector<kvarnol::Me7ChecksumFailure> failures,
                         std::vector<Me7Structure> notFound) {
    Me7ChecksumReport made;
    made.kindsFound = {Me7ChecksumKind::Boot, Me7ChecksumKind::Multipoint,
                       Me7ChecksumKind::RsaSignature};
    made.checked = checked;
    made.failures = std::move(failures);
    made.notFound = std::move(notFound);
    return made;
}

// The block's positions are 1-based and the last one is included, so 0x10001 to 0x14000 shows in
// text as 0x010000 to 0x013FFF. After them come the stored value, the computed one, and the place
// of the stored one: 0x1FC1B, shown as 0x01FC1A.
const kvarnol::Me7ChecksumFailure failingBlock{
    Me7ChecksumKind::Multipoint, Me7Fault::WrongValue, 0x10001, 0x14000, 0x1A2B, 0x1A2C, 0x1FC1B};

// A check that found no fault but missed a structure is never "all valid".
TEST(Checksums, TheSummaryNamesWhatWasNotFound) {
    struct Case {
        Me7ChecksumReport report;
        std::string summary;
    };
    // "All valid" needs both lists to be empty. With nothing failing but something missing the
    // wording falls back to "none fails", and with a failure the missing structures follow the
    // count. A report with nothing in it gives an empty string, not "0 checked".
    const std::vector<Case> cases{
        {report(71, {}, {}), "ME7: 71 checked, all valid"},
        {report(36, {}, {Me7Structure::MainData}),
         "ME7: 36 checked, none fails; not found: main data CRC or sum"},
        {report(12, {},
                {Me7Structure::Boot, Me7Structure::MainProgram, Me7Structure::RsaSignature}),
         "ME7: 12 checked, none fails; not found: boot sector sums, main program sum, RSA "
         "signature"},
        {report(70, {failingBlock}, {}), "ME7: 1 of 70 fail"},
        {report(70, {failingBlock}, {Me7Structure::Multipoint}),
         "ME7: 1 of 70 fail; not found: multipoint table"},
        {Me7ChecksumReport{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvarnol::cli::checksumSummary(c.report), c.summary);
}

// The signature's values are 128 bytes: its line says what is wrong
// instead, and its JSON has no values.
TEST(Checksums, AFailingSignatureSaysWhatIsWrongWithoutValues) {
    const auto signature = [](Me7Fault fault, std::optional<std::int64_t> storedAt) {
        return kvarnol::Me7ChecksumFailure{Me7ChecksumKind::RsaSignature,
                                           fault,
                                           0x10001,
                                           0x20000,
                                           std::nullopt,
                                           std::nullopt,
                                           storedAt};
    };
    // Three signature failures for three wordings: a wrong signature at a known place, a key that
    // cannot sign, and a wrong signature whose place is unknown. The block before them shows that
    // another kind still prints its values.
    const Me7ChecksumReport failing = report(
        40,
        {failingBlock, signature(Me7Fault::WrongValue, 0xAB6A1),
         signature(Me7Fault::UnusableKey, 0xAB6A1), signature(Me7Fault::WrongValue, std::nullopt)},
        {});
    EXPECT_EQ(kvarnol::cli::checksumFailureLines(failing),
              (Strings{"multipoint  0x010000\u20130x013FFF  stored 0x1A2B at 0x01FC1A  computed "
                       "0x1A2C",
                       "rsa-signature  0x010000\u20130x01FFFF  the signature at 0x0AB6A0 does not "
                       "sign the data's MD5",
                       "rsa-signature  0x010000\u20130x01FFFF  its key cannot sign",
                       "rsa-signature  0x010000\u20130x01FFFF  the signature does not sign the "
                       "data's MD5"}));

    const ordered_json json = kvarnol::cli::checksumsJson(failing);
    EXPECT_EQ(json["kinds"], ordered_json::parse(R"(["boot", "multipoint", "rsa-signature"])"));
    // Index 2 is the unusable key. JSON keeps the 1-based numbers that the text lowers by one:
    // 0x10001 is 65537, 0x20000 is 131072 and 0xAB6A1 is 702113. Values that are absent stay in
    // the object as null, and ordered_json also compares the order of keys, so moving one fails
    // here.
    EXPECT_EQ(json["failed"][2], ordered_json::parse(R"({"kind": "rsa-signature",
        "fault": "unusable-key", "first": 65537, "last": 131072, "stored": null,
        "stored_at": 702113, "computed": null})"));
}

TEST(Checksums, JsonListsTheStructuresNotFound) {
    // The signature is expected under both "kinds" and "not_found": being missing does not take it
    // out of the kinds.
    EXPECT_EQ(kvarnol::cli::checksumsJson(
                  report(36, {}, {Me7Structure::MainData, Me7Structure::RsaSignature})),
              ordered_json::parse(R"({"kind": "me7",
                  "kinds": ["boot", "multipoint", "rsa-signature"], "checked": 36, "errors": 0,
                  "not_found": ["main-data", "rsa-signature"], "failed": []})"));
    // A complete check still writes the key, as an empty array; a key left out would read as null
    // and fail here.
    EXPECT_EQ(kvarnol::cli::checksumsJson(report(71, {}, {}))["not_found"], ordered_json::array());
    // A report without any check becomes JSON null rather than an object of zeros.
    EXPECT_TRUE(kvarnol::cli::checksumsJson(Me7ChecksumReport{}).is_null());
}

// Gives each file the same software number and no identification, so two such files agree and only
// their checksums can change the verdict.
kvarnol::cli::FileReport fileWith(const std::string& path, Me7ChecksumReport checksums) {
    kvarnol::cli::FileReport file{.path = path};
    file.numbers.software = "1037362287";
    file.checksums = std::move(checksums);
    return file;
}

// How the comparison of two files judges what these reports hold.
kvarnol::IdentityVerdict verdictOf(const kvarnol::cli::FileReport& original,
                                   const kvarnol::cli::FileReport& tuned) {
    // Passes on the numbers and checksums alone, so the path plays no part in the verdict.
    const auto factsOf = [](const kvarnol::cli::FileReport& report) {
        return kvarnol::FirmwareFacts{.numbers = report.numbers, .checksums = report.checksums};
    };
    return kvarnol::compareIdentities(identityOf(factsOf(original)), identityOf(factsOf(tuned)));
}

// Only a failing checksum of the tuned file stands between two files and
// "agree"; --require-checksums lets only checksums that were all found and
// hold pass. The verdict says each state of the tuned file's checksums,
// never those of an incomplete check as holding.
TEST(Checksums, TheTunedFilesDecideTheComparison) {
    struct Case {
        std::string name;
        Me7ChecksumReport checksums;
        std::string lines; // of the tuned file's checksums and the verdict
        kvarnol::cli::ExitStatus status, statusRequiringChecksums;
    };
    using enum kvarnol::cli::ExitStatus;
    // The first status is for a comparison that does not require checksums, the second for one
    // that does. Incomplete and unchecked files pass the first and fail the second; a failing
    // checksum fails both.
    const std::vector<Case> cases{
        {"valid", report(71, {}, {}),
         "Checksums of the tuned file: valid (71)\n"
         "The identifications agree.\n",
         Success, Success},
        {"incomplete", report(36, {}, {Me7Structure::MainData}),
         "Checksums of the tuned file: incomplete: 36 valid, not found: main data CRC or sum\n"
         "The identifications agree, but not all of the tuned file's checksums were checked.\n",
         Success, NotEverythingIdentified},
        {"not checked", Me7ChecksumReport{},
         "Checksums of the tuned file: not checked (no check for this kind of file)\n"
         "The identifications agree, but the tuned file's checksums were not checked.\n",
         Success, NotEverythingIdentified},
        {"failed", report(70, {failingBlock}, {}),
         "Checksums of the tuned file: 1 of 70 fail\n"
         "The identifications agree, but the tuned file's checksums fail.\n",
         NotEverythingIdentified, NotEverythingIdentified},
    };
    // The original's checksums are valid in each case, so a change in the outcome can come only
    // from the tuned file.
    const auto original = fileWith("original.bin", report(71, {}, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tuned = fileWith("tuned.bin", c.checksums);
        std::ostringstream out;
        const auto verdict = verdictOf(original, tuned);
        kvarnol::cli::printComparison(original, tuned, verdict, out, false, false);
        EXPECT_EQ(out.str(), "original: original.bin\n"
                             "tuned:    tuned.bin\n"
                             "  type        (no identification found)\n"
                             "  software    1037362287\n"
                             "Checksums of the original: valid (71)\n" +
                                 c.lines);
        EXPECT_EQ(kvarnol::cli::comparisonStatus(verdict, false), c.status);
        EXPECT_EQ(kvarnol::cli::comparisonStatus(verdict, true), c.statusRequiringChecksums);
    }

    // The tuned file's checksums come after what differs.
    auto other = fileWith("tuned.bin", report(36, {}, {Me7Structure::MainData}));
    // The checksums are those of the "incomplete" case, which ended in Success without the
    // requirement. The changed software number alone makes the status fail now.
    other.numbers.software = "1037362395";
    std::ostringstream out;
    kvarnol::cli::printComparison(original, other, verdictOf(original, other), out, false, false);
    EXPECT_NE(out.str().find("\nThe identifications differ: software number; not all of the tuned "
                             "file's checksums were checked.\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(kvarnol::cli::comparisonStatus(verdictOf(original, other), false),
              NotEverythingIdentified);
}

} // namespace
