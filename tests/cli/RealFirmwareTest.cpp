// kvarnol-id on real, public images (../shared/real-firmware): what a
// workshop is told before it writes a tuned file to the car.

#include "RealFirmware.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string me7(const char* file) {
    return (*realfirmware::folder() / "me7" / file).string();
}

// The original of one ME7.1 software against itself and its four tuned
// files: three had their checksums corrected and agree with it, the fourth
// did not and fails; no file disagrees with itself.
TEST(KvarnolIdOnRealImages, CompareAgreesWhereIdentificationsNumbersAndChecksumsHold) {
    REAL_FIRMWARE_OR_SKIP(folder, "me7");
    const std::string original = me7("8D0907551M-0002.bin");
    const struct {
        const char* tuned;
        int exitStatus;
    } cases[] = {
        {"8D0907551M-0002.bin", 0},
        {"8D0907551M-0002-16bit-kfzw.bin", 0},
        {"8D0907551M-0002-map-5120.bin", 0},
        {"8D0907551M-0002-map-5120-b.bin", 0},
        {"8D0907551M-0002-map-5120-16bit-kfzw.bin", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tuned);
        const std::string tuned = me7(c.tuned);
        EXPECT_EQ(runKvarnolId({"--compare", original, tuned}).exitStatus, c.exitStatus);
        EXPECT_EQ(runKvarnolId({"--compare", tuned, tuned}).exitStatus, c.exitStatus);
    }

    const auto json = jsonLines(runKvarnolId({"--json", "--compare", original,
                                              me7("8D0907551M-0002-map-5120-16bit-kfzw.bin")})
                                    .out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["agree"], false);
    EXPECT_EQ(json[0]["original"]["checksums"]["errors"], 0);
    EXPECT_EQ(json[0]["tuned"]["checksums"]["errors"], 4);
}

// The ignition map's load axis made 16-bit, checksums corrected: 53 bytes
// in 14 ranges, 22 of them checksum values; the new axis stands in free
// space right after the identification's text, in its window, and is no
// identification.
TEST(KvarnolIdOnRealImages, CompareTellsWhichDifferingBytesAreChecksumValues) {
    REAL_FIRMWARE_OR_SKIP(folder, "me7");
    const auto json = jsonLines(runKvarnolId({"--json", "--compare", me7("8D0907551M-0002.bin"),
                                              me7("8D0907551M-0002-16bit-kfzw.bin")})
                                    .out);
    ASSERT_EQ(json.size(), 1u);
    const auto& differences = json[0]["differences"];
    EXPECT_EQ(differences["bytes"], 53);
    ASSERT_EQ(differences["ranges"].size(), 14u);
    ASSERT_EQ(differences["what"].size(), 14u);
    std::int64_t checksumBytes = 0;
    for (std::size_t i = 0; i < 14; ++i) {
        const auto& range = differences["ranges"][i];
        const auto& what = differences["what"][i];
        EXPECT_TRUE(what.is_null() || what == "checksum") << range << " " << what;
        if (what == "checksum")
            checksumBytes += range[1].get<std::int64_t>() - range[0].get<std::int64_t>() + 1;
    }
    EXPECT_EQ(checksumBytes, 22);

    const std::string text = runKvarnolId({"--compare", me7("8D0907551M-0002.bin"),
                                           me7("8D0907551M-0002-16bit-kfzw.bin")})
                                 .out;
    EXPECT_NE(text.find("  0x07A866–0x07A869  4 bytes  checksum\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  0x010030–0x010049  26 bytes\n"), std::string::npos) << text;
}

} // namespace
