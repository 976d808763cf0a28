// kvarnol-id on real, public images (../shared/real-firmware): what a
// workshop is told before it writes a tuned file to the car.

#include "RealFirmware.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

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

} // namespace
