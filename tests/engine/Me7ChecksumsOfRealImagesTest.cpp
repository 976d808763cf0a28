// The check of ME7 checksums on real, public images beside the checkout
// (../shared/real-firmware; its README.md says what each must give) and on
// files made from them, each held to the verdict of an independent
// checker. Skipped where the folder is absent.

#include "RealFirmware.h"
#include "engine/Me7Checksums.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>

using namespace kvarnol;

namespace {

using Kind = Me7ChecksumKind;
using Bytes = std::vector<std::uint8_t>;
using nlohmann::json;

json readJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return json::parse(in);
}

std::int64_t offsetOf(const json& hex) {
    return std::stoll(hex.get<std::string>(), nullptr, 16);
}

std::set<std::string> kindIds(const std::vector<Kind>& kinds) {
    std::set<std::string> ids;
    for (const Kind kind : kinds)
        ids.insert(std::string(me7ChecksumKindId(kind)));
    return ids;
}

std::set<std::string> failingKinds(const Me7ChecksumReport& report) {
    std::set<std::string> ids;
    for (const Me7ChecksumFailure& failure : report.failures)
        ids.insert(std::string(me7ChecksumKindId(failure.kind)));
    return ids;
}

std::vector<std::string> notFoundIds(const Me7ChecksumReport& report) {
    std::vector<std::string> ids;
    for (const Me7Structure structure : report.notFound)
        ids.emplace_back(me7StructureId(structure));
    return ids;
}

// Whether the report checks a value of `kind` stored from offset `at`.
bool checksValueAt(const Me7ChecksumReport& report, Kind kind, std::int64_t at) {
    return std::any_of(report.storedValues.begin(), report.storedValues.end(),
                       [&](const Me7StoredValue& value) {
                           return value.kind == kind && value.bytes.first == at + 1;
                       });
}

// The places the checker reports for each structure, where the check must
// read the same values.
void expectThePlacesTheCheckerReports(const Me7ChecksumReport& report, const json& places) {
    if (places.contains("boot_sums_stored_at")) {
        for (const json& at : places["boot_sums_stored_at"])
            EXPECT_TRUE(checksValueAt(report, Kind::Boot, offsetOf(at))) << "boot sum at " << at;
    }
    if (places.contains("main_program_stored_at")) {
        EXPECT_TRUE(
            checksValueAt(report, Kind::MainProgram, offsetOf(places["main_program_stored_at"])));
    }
    if (places.contains("main_data_checksum_stored_at")) {
        EXPECT_TRUE(checksValueAt(report, Kind::MainDataChecksum,
                                  offsetOf(places["main_data_checksum_stored_at"])));
    }
    for (const json& crc : places.value("main_data_crcs", json::array()))
        if (!crc["stored_at"].is_null()) {
            EXPECT_TRUE(checksValueAt(report, Kind::MainDataCrc, offsetOf(crc["stored_at"])))
                << "CRC at " << crc["stored_at"];
        }
    if (places.contains("rsa_signature")) {
        EXPECT_TRUE(
            checksValueAt(report, Kind::RsaSignature, offsetOf(places["rsa_signature"][0])));
        EXPECT_TRUE(checksValueAt(report, Kind::RsaSignature, offsetOf(places["rsa_modulus"][0])));
    }
    // The largest multipoint table: its last entry's sum, 8 bytes into it.
    if (places.contains("multipoint_tables")) {
        const auto& tables = places["multipoint_tables"];
        const auto largest = std::max_element(tables.begin(), tables.end(), [](auto& a, auto& b) {
            return a["entries"].template get<int>() < b["entries"].template get<int>();
        });
        const std::int64_t lastEntry =
            offsetOf((*largest)["at"]) + 16 * ((*largest)["entries"].get<std::int64_t>() - 1);
        EXPECT_TRUE(checksValueAt(report, Kind::Multipoint, lastEntry + 8));
    }
}

// 44 real images of many softwares: every kind the checker checks is
// checked, at the places the checker reports, with its verdict: valid, or
// failing in the kind that fails; an image the checker cannot read is not
// valid, and names what was not found.
TEST(Me7ChecksumsOfRealImages, EachOfManySoftwaresGetsTheCheckersVerdictAtItsPlaces) {
    REAL_FIRMWARE_OR_SKIP(folder, "me7-more");
    const json verdicts = readJson(folder / "verdicts.json");
    ASSERT_GE(verdicts.size(), 44u);
    for (const auto& [file, verdict] : verdicts.items()) {
        SCOPED_TRACE(file);
        const auto report = checkMe7Image(realfirmware::readBytes(folder / file));
        const std::set<std::string> found = kindIds(report.kindsFound);
        for (const json& kind : verdict["kinds_the_checker_checks"])
            EXPECT_TRUE(found.contains(kind.get<std::string>())) << "not checked: " << kind;
        expectThePlacesTheCheckerReports(report, verdict["places_the_checker_reports"]);
        if (verdict["valid"].get<bool>()) {
            EXPECT_EQ(report.verdict(), Me7Verdict::Valid)
                << report.failures.size() << " fail, not found: " << notFoundIds(report).size();
        } else {
            EXPECT_NE(report.verdict(), Me7Verdict::Valid);
            EXPECT_NE(report.verdict(), Me7Verdict::NotChecked);
        }
    }
    // Every sum and CRC of this image holds; its signature does not.
    const auto broken =
        checkMe7Image(realfirmware::readBytes(folder / "broken-4Z7907551R-U25AN34.bin"));
    EXPECT_EQ(failingKinds(broken), std::set<std::string>{"rsa-signature"});
    // An ME7.3 in which the checker finds no CRC table and no main
    // program checksum: what is there holds, the data's check is not found.
    const auto unreadable =
        checkMe7Image(realfirmware::readBytes(folder / "broken-ferrari360.bin"));
    EXPECT_EQ(unreadable.verdict(), Me7Verdict::Incomplete);
    EXPECT_EQ(notFoundIds(unreadable), std::vector<std::string>{"main-data"});
}

// The kind that fails in each kind of file made from the images, by the
// last part of its name.
const std::map<std::string, std::string> failingKindOfMade = {
    {"sigswap", "rsa-signature"}, // two words of the signature swapped
    {"crcswap", "main-data-crc"}, // the first two ranges' stored CRCs swapped
    {"dataone", "main-data-crc"}, // two words swapped in the first range
    {"dataall", "main-data-crc"}, // the same in every range with a stored CRC
};

// Whether a patch changes the first or the last word of an 8 KiB page of
// the program, which the boot sector's sum of the pages adds up: where the
// checker stores a CRC there, swapping it fails that sum too.
bool changesAPagesEnd(const json& file) {
    constexpr std::int64_t page = 8 * 1024;
    for (const json& patch : file["patches"]) {
        const auto first = patch[0].get<std::int64_t>();
        const auto last =
            first + static_cast<std::int64_t>(patch[1].get<std::string>().size()) / 2 - 1;
        for (std::int64_t at = first; at <= last; ++at)
            if ((at < 0x10000 || at >= 0x20000) && (at % page < 2 || at % page >= page - 2))
                return true;
    }
    return false;
}

Bytes made(const std::filesystem::path& folder, const json& file) {
    Bytes bytes = realfirmware::readBytes(folder / file["from"].get<std::string>());
    for (const json& patch : file["patches"]) {
        const auto at = patch[0].get<std::size_t>();
        const auto hex = patch[1].get<std::string>();
        for (std::size_t i = 0; i < hex.size() / 2; ++i)
            bytes.at(at + i) =
                static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    return bytes;
}

// Files made from the images by patches: corrected tuned files, valid, and
// files in which exactly one kind of check fails, every additive sum
// intact. Each is checked for the kinds of the image it was made from.
TEST(Me7ChecksumsOfRealImages, FilesMadeFromThemGetTheCheckersVerdict) {
    REAL_FIRMWARE_OR_SKIP(folder, "me7-more");
    const json verdicts = readJson(folder / "verdicts.json");
    const json derived = readJson(folder / "derived.json");
    ASSERT_GE(derived["files"].size(), 143u);
    for (const auto& [name, file] : derived["files"].items()) {
        SCOPED_TRACE(name);
        const auto report = checkMe7Image(made(folder, file));
        const std::set<std::string> found = kindIds(report.kindsFound);
        for (const json& kind :
             verdicts[file["from"].get<std::string>()]["kinds_the_checker_checks"])
            EXPECT_TRUE(found.contains(kind.get<std::string>())) << "not checked: " << kind;
        if (file["valid"].get<bool>()) {
            EXPECT_EQ(report.verdict(), Me7Verdict::Valid) << report.failures.size() << " fail";
            continue;
        }
        EXPECT_EQ(report.verdict(), Me7Verdict::Failed);
        const std::string how = name.substr(name.find('.') + 1, 7);
        ASSERT_TRUE(failingKindOfMade.contains(how)) << how;
        std::set<std::string> failing{failingKindOfMade.at(how)};
        if (changesAPagesEnd(file))
            failing.insert("boot");
        EXPECT_EQ(failingKinds(report), failing);
    }
}

// Real, public ME7.1 images of one software (../shared/real-firmware/me7):
// the original and four tuned files. An independent checker finds all of
// them valid but the one whose checksums were not corrected after its maps
// and code were changed, which fails exactly these four. The multipoint
// table also names two blocks of the processor's memory below the flash
// (0x000000-0x007FFF), which are not in the image and not checked.
TEST(Me7ChecksumsOfRealImages, EachGetsTheIndependentCheckersVerdict) {
    struct Failure {
        Kind kind;
        std::int64_t first; // offsets from 0, as a checker prints them
        std::int64_t last;
        std::int64_t storedAt;
    };
    struct Case {
        const char* file;
        std::vector<Failure> failures;
    };
    const Case cases[] = {
        {"me7/8D0907551M-0002.bin", {}},
        {"me7/8D0907551M-0002-16bit-kfzw.bin", {}},
        {"me7/8D0907551M-0002-map-5120.bin", {}},
        {"me7/8D0907551M-0002-map-5120-b.bin", {}},
        {"me7/8D0907551M-0002-map-5120-16bit-kfzw.bin",
         {{Kind::Multipoint, 0x004000, 0x007FFF, 0x01FBEA},
          {Kind::Multipoint, 0x010000, 0x013FFF, 0x01FC1A},
          {Kind::MainProgram, 0x000000, 0x0FFFFF, 0x0FFFE0},
          {Kind::MainDataCrc, 0x010002, 0x013FFE, 0x07A866}}},
    };
    const int boot = 3, multipoint = 64, program = 1, dataCrcs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        REAL_FIRMWARE_OR_SKIP(path, c.file);
        const auto report = checkMe7Image(realfirmware::readBytes(path));
        EXPECT_EQ(report.kindsFound, (std::vector{Kind::Boot, Kind::MainProgram, Kind::Multipoint,
                                                  Kind::MainDataCrc}));
        EXPECT_TRUE(report.notFound.empty());
        EXPECT_EQ(report.checked, boot + multipoint + program + dataCrcs);
        ASSERT_EQ(report.failures.size(), c.failures.size());
        for (std::size_t i = 0; i < c.failures.size(); ++i) {
            const Me7ChecksumFailure& failure = report.failures[i];
            EXPECT_EQ(failure.kind, c.failures[i].kind) << i;
            EXPECT_EQ(failure.fault, Me7Fault::WrongValue) << i;
            EXPECT_EQ(failure.range.first, c.failures[i].first + 1) << i;
            EXPECT_EQ(failure.range.last, c.failures[i].last + 1) << i;
            EXPECT_EQ(failure.storedAt, c.failures[i].storedAt + 1) << i;
        }
    }
}

// The original against the tuned file with the 16-bit ignition axis: of the
// 53 bytes in which they differ, the 22 outside the tuner's maps and code
// are the corrected checksum values.
TEST(Me7ChecksumsOfRealImages, TheStoredValuesAreWhereACorrectedFileDiffers) {
    REAL_FIRMWARE_OR_SKIP(originalPath, "me7/8D0907551M-0002.bin");
    const auto original = realfirmware::readBytes(originalPath);
    const auto tuned =
        realfirmware::readBytes(*originalPathFolder / "me7/8D0907551M-0002-16bit-kfzw.bin");
    const auto report = checkMe7Image(tuned);
    ASSERT_EQ(original.size(), tuned.size());
    const auto isStoredValue = [&](std::int64_t offset) {
        return std::any_of(report.storedValues.begin(), report.storedValues.end(),
                           [&](const Me7StoredValue& value) {
                               return offset + 1 >= value.bytes.first &&
                                      offset + 1 <= value.bytes.last;
                           });
    };
    int differing = 0, inStoredValues = 0;
    for (std::size_t offset = 0; offset < original.size(); ++offset)
        if (original[offset] != tuned[offset]) {
            ++differing;
            inStoredValues += isStoredValue(static_cast<std::int64_t>(offset)) ? 1 : 0;
        }
    EXPECT_EQ(differing, 53);
    EXPECT_EQ(inStoredValues, 22);
}

} // namespace
