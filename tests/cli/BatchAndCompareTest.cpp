// kvarnol-id beyond one file at a time: comparing two files, walking
// folders, CSV, every type at once and the evidence of each identification.

#include "Me7ImageBuilder.h"
#include "PosixOnly.h"
#include "RealFirmware.h"
#include "TempFolder.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// ME7 identifications (window: 9 bytes before the marker, 80 bytes long),
// one every 100 bytes among zero bytes, which give no character.
std::string me7File(const Strings& identifications) {
    // The offsets count from 0, while the program reports positions from 1. The first text starts
    // at offset 100, so the "ME7" in "0261 ME7.5 1037", five characters in, is reported at 106,
    // and that of a second such text at 206. One text makes a file of 200 bytes, two make 300.
    std::vector<std::pair<std::size_t, std::string>> markers;
    for (std::size_t i = 0; i < identifications.size(); ++i)
        markers.emplace_back(100 * (i + 1), identifications[i]);
    return fileWithMarkersAt(100 * (identifications.size() + 1), markers);
}

// An ME7 image as real ones are laid out: its identification, then its
// numbers as text, the hardware and software number side by side.
std::string me7Image(const std::string& software, const std::string& part = "06A906032HJ ") {
    // The tests below rely on these offsets. "ME7" stands seven characters into the first text, so
    // its position is 108. The hardware number fills offsets 300 to 309 and a ten-digit software
    // number 310 to 319. A part of 12 characters, its closing space included, puts the component
    // at 412.
    return fileWithMarkersAt(600, {{100, "Z,40/1/ME7.5/5/4013.00//24/D02/210201//"},
                                   {300, "0261207436" + software},
                                   {400, part + "1.8L R4/5VT         0002"}});
}

class KvarnolIdBeyondOneFile : public testing::Test {
protected:
    // The program runs inside the temporary folder, so the tests can name files by bare relative
    // names and expect the same names in the output.
    ProgramRun run(const Strings& arguments) const {
        return runKvarnolId(arguments, {.workingFolder = folder.path()});
    }

    // GoogleTest builds a new fixture for each test, so files written by one test are not there
    // for the next.
    TempFolder folder;
};

// ---------------------------------------------------------------------------
// --compare

TEST_F(KvarnolIdBeyondOneFile, CompareExitsAndAnswersWhetherTheIdentificationsAgree) {
    // The variants each differ from the original in one way: same text, one line changed, one line
    // fewer, another type, and nothing to identify. "missing.bin" is never written, which gives
    // the case of a file that cannot be read.
    folder.write("orig.bin", me7File({"0261 ME7.5 1037", "0261 ME7.5 2000"}));
    folder.write("same.bin", me7File({"0261 ME7.5 1037", "0261 ME7.5 2000"}));
    folder.write("line.bin", me7File({"0261 ME7.5 1037", "0261 ME7.5 2099"}));
    folder.write("fewer.bin", me7File({"0261 ME7.5 1037"}));
    folder.write("siemens.bin", fileWithMarkersAt(300, {{100, "5WK9 SIM266"}}));
    folder.write("nothing.bin", std::string(300, '\0'));
    struct Case {
        std::string tuned;
        int exitStatus;
    };
    // Status 0 means agreement, 1 a difference and 2 a file that could not be read; a missing file
    // must not pass for a mere difference.
    const std::vector<Case> cases{
        {"same.bin", 0},    {"line.bin", 1},    {"fewer.bin", 1},
        {"siemens.bin", 1}, {"nothing.bin", 1}, {"missing.bin", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tuned);
        EXPECT_EQ(run({"--compare", "orig.bin", c.tuned}).exitStatus, c.exitStatus);
        const ProgramRun json = run({"--json", "--compare", "orig.bin", c.tuned});
        EXPECT_EQ(json.exitStatus, c.exitStatus);
        const auto objects = jsonLines(json.out);
        // An ASSERT leaves the whole test here, since indexing objects[0] below needs an element
        // to be there.
        ASSERT_EQ(objects.size(), 1u) << json.err;
        // Even with the tuned file missing, one object is printed and "agree" is false, not null
        // or left out.
        EXPECT_EQ(objects[0]["agree"], c.exitStatus == 0);
        EXPECT_EQ(objects[0]["original"]["positions"], ordered_json::array({106, 206}));
        EXPECT_EQ(objects[0]["tuned"]["file"], c.tuned);
    }
    // The side that could not be read holds only its name and the error, with no empty type or
    // positions beside them.
    EXPECT_EQ(jsonLines(run({"--json", "--compare", "orig.bin", "missing.bin"}).out)[0]["tuned"],
              ordered_json({{"file", "missing.bin"}, {"error", "File not found"}}));
}

// Two files that no type identifies agree on their identification; their
// numbers still decide.
TEST_F(KvarnolIdBeyondOneFile, CompareLetsTwoUnidentifiedFilesAgreeOnTheirNumbers) {
    // The 300 zero bytes hold no marker, so the type is found in none of the three files. The 20
    // digits put after them are the hardware number 0261207436 followed at once by a software
    // number, and only the latter differs between the two files.
    const std::string zeros(300, '\0');
    folder.write("nothing.bin", zeros);
    folder.write("numbers.bin", zeros + " 02612074361037362287 ");
    folder.write("other.bin", zeros + " 02612074361037362395 ");

    // With nothing identified on either side the type row is printed once, unmarked, and there are
    // no line rows. The missing checksum check is told in the verdict but does not make it a
    // disagreement.
    EXPECT_EQ(run({"--compare", "nothing.bin", "nothing.bin"}).out,
              "original: nothing.bin\n"
              "tuned:    nothing.bin\n"
              "  type    (no identification found)\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications agree, but the tuned file's checksums were not checked.\n"
              "The files are identical.\n");
    EXPECT_EQ(run({"--compare", "numbers.bin", "numbers.bin"}).exitStatus, 0);
    const ProgramRun differing = run({"--compare", "numbers.bin", "other.bin"});
    // The status turns to 1 through the numbers alone, for the type is missing on both sides.
    EXPECT_EQ(differing.exitStatus, 1);
    EXPECT_NE(differing.out.find("The identifications differ: software number; the tuned file's "
                                 "checksums were not checked.\n"),
              std::string::npos)
        << differing.out;
}

// The same on real files: a tuned ME7 image whose checksums were corrected
// and one whose checksums were not, and two gearbox images that no type
// identifies and whose checksums nothing checks. They pass as they did, but
// --require-checksums lets only a file whose every checksum holds pass.
TEST_F(KvarnolIdBeyondOneFile, CompareOnRealFilesTellsTheTunedFilesChecksumsApart) {
    REAL_FIRMWARE_OR_SKIP(original, "me7/8D0907551M-0002.bin");
    REAL_FIRMWARE_OR_SKIP(corrected, "me7/8D0907551M-0002-16bit-kfzw.bin");
    REAL_FIRMWARE_OR_SKIP(uncorrected, "me7/8D0907551M-0002-map-5120-16bit-kfzw.bin");
    REAL_FIRMWARE_OR_SKIP(gearbox, "gearbox/GS20-base.bin");
    REAL_FIRMWARE_OR_SKIP(changed, "gearbox/GS20-mod2.bin");
    // An image whose signature alone does not hold, and one in which the
    // data's check is not found.
    REAL_FIRMWARE_OR_SKIP(signedImage, "me7-more/4Z7907551R.bin");
    REAL_FIRMWARE_OR_SKIP(badSignature, "me7-more/broken-4Z7907551R-U25AN34.bin");
    REAL_FIRMWARE_OR_SKIP(noDataCheck, "me7-more/broken-ferrari360.bin");
    // The text in `lines` is searched for as one piece, so it also checks that its lines follow
    // each other directly and in this order. The two statuses are those without and with
    // --require-checksums.
    struct Case {
        std::filesystem::path original, tuned;
        std::string lines; // of the tuned file's checksums and the verdict
        std::string tunedChecksums;
        int exitStatus, exitStatusRequiringChecksums;
    };
    // The two statuses part only where nothing is known to fail but not everything was checked:
    // "not-checked" and "incomplete" give 0, then 1. Failing checksums give 1 either way, and
    // valid ones 0. The last case compares a file with itself, so that its identification cannot
    // be what decides.
    const std::vector<Case> cases{
        {original, corrected,
         "Checksums of the tuned file: valid (71)\nThe identifications agree.\n", "valid", 0, 0},
        {original, uncorrected,
         "Checksums of the tuned file: 4 of 71 fail\n"
         "The identifications agree, but the tuned file's checksums fail.\n",
         "failed", 1, 1},
        {gearbox, changed,
         "  type    (no identification found)\n"
         "Checksums of the tuned file: not checked (no check for this kind of file)\n"
         "The identifications agree, but the tuned file's checksums were not checked.\n"
         "Differing bytes: 2 in 2 ranges\n",
         "not-checked", 0, 1},
        {signedImage, badSignature,
         "Checksums of the tuned file: 1 of 70 fail\n"
         "The identifications differ: ",
         "failed", 1, 1},
        {noDataCheck, noDataCheck,
         "Checksums of the tuned file: incomplete: 36 valid, not found: main data CRC or sum\n"
         "The identifications agree, but not all of the tuned file's checksums were checked.\n",
         "incomplete", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tuned.filename().string());
        const ProgramRun text = run({"--compare", c.original.string(), c.tuned.string()});
        EXPECT_EQ(text.exitStatus, c.exitStatus);
        EXPECT_NE(text.out.find(c.lines), std::string::npos) << text.out;
        // Only the status is compared here; the wording was checked in the run without the option.
        EXPECT_EQ(run({"--compare", "--require-checksums", c.original.string(), c.tuned.string()})
                      .exitStatus,
                  c.exitStatusRequiringChecksums);

        const ProgramRun json = run({"--json", "--compare", c.original.string(), c.tuned.string()});
        EXPECT_EQ(json.exitStatus, c.exitStatus);
        const auto objects = jsonLines(json.out);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]["tuned_checksums"], c.tunedChecksums);
        // "agree" follows the whole verdict, not the identifications alone: for the uncorrected
        // image the text says that the identifications agree, yet the failing checksums make this
        // false.
        EXPECT_EQ(objects[0]["agree"], c.exitStatus == 0);
    }
}

// A folder is told as a file that cannot be read, on either side, the way
// plain identification tells it.
TEST_F(KvarnolIdBeyondOneFile, CompareSaysThatAFolderIsAFolder) {
    folder.write("orig.bin", me7File({"0261 ME7.5 1037"}));
    fs::create_directory(folder.path() / "archive");
    // Both orders are run, so that the folder is refused as the original and as the tuned file,
    // with the same message.
    for (const Strings& files : {Strings{"archive", "orig.bin"}, Strings{"orig.bin", "archive"}}) {
        SCOPED_TRACE(files[0]);
        const ProgramRun text = run({"--compare", files[0], files[1]});
        EXPECT_EQ(text.exitStatus, 2);
        // In the text form one unreadable side stops the report: nothing goes to standard output,
        // and the readable file is not mentioned.
        EXPECT_EQ(text.out, "");
        EXPECT_EQ(text.err, "archive: error: is a folder (use -r to walk it)\n");
    }
    // JSON still answers with an object. The readable side is identified as usual, the folder's
    // side carries the error, and the differences are null, since there were no two files to
    // compare.
    const ProgramRun json = run({"--json", "--compare", "archive", "orig.bin"});
    EXPECT_EQ(json.exitStatus, 2);
    const auto objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["original"],
              ordered_json({{"file", "archive"}, {"error", "is a folder (use -r to walk it)"}}));
    EXPECT_EQ(objects[0]["tuned"]["type_id"], "me7");
    EXPECT_TRUE(objects[0]["differences"].is_null());
}

// Options stand before, between or after the two files.
TEST_F(KvarnolIdBeyondOneFile, CompareTakesItsTwoFilesWhereverTheOptionsStand) {
    folder.write("orig.bin", me7File({"0261 ME7.5 1037"}));
    folder.write("tuned.bin", me7File({"0261 ME7.5 1038"}));
    // The forms include options between the two files, a type in capitals, and "--" before the
    // names. In each of them the first file named must become the original and the second the
    // tuned one.
    const std::vector<Strings> jsonForms{
        {"--compare", "--json", "orig.bin", "tuned.bin"},
        {"--json", "--compare", "orig.bin", "tuned.bin"},
        {"--compare", "orig.bin", "tuned.bin", "--json"},
        {"orig.bin", "--json", "--compare", "tuned.bin"},
        {"--type", "me7", "--compare", "--json", "orig.bin", "tuned.bin"},
        {"--compare", "--json", "--type", "ME7", "--", "orig.bin", "tuned.bin"},
    };
    for (const Strings& arguments : jsonForms) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        // The two texts end in 1037 and 1038, so each form must reach the comparison and find a
        // difference; a usage error would give 2.
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        const auto objects = jsonLines(result.out);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]["original"]["file"], "orig.bin");
        EXPECT_EQ(objects[0]["tuned"]["file"], "tuned.bin");
        EXPECT_EQ(objects[0]["tuned"]["type_id"], "me7");
    }
    for (const Strings& arguments : std::vector<Strings>{
             {"--type", "me7", "--compare", "orig.bin", "tuned.bin"},
             {"orig.bin", "tuned.bin", "--compare"},
         }) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        // The two heading lines are 19 and 20 characters long with their line ends, 39 together.
        // If the output is shorter, substr gives what there is and the comparison fails without
        // throwing.
        EXPECT_EQ(result.out.substr(0, 39), "original: orig.bin\ntuned:    tuned.bin\n");
    }
}

// Each identification text has a caret under each character that the other
// lacks or has differently; a character more in a field marks that
// character alone.
TEST_F(KvarnolIdBeyondOneFile, CompareMarksEachDifferentCharacterUnderItsText) {
    // Three lines for three cases: equal, two characters replaced at the end, and one character
    // put in. The last moves everything behind it by one place, which tells marking by alignment
    // from marking by column.
    folder.write("orig.bin", me7File({"0261 ME7.5 1037", "0261 ME7.5 2000", "4013.00 ME7.5"}));
    folder.write("tuned.bin", me7File({"0261 ME7.5 1037", "0261 ME7.5 2099", "40133.00 ME7.5"}));
    const ProgramRun result = run({"--compare", "orig.bin", "tuned.bin"});
    EXPECT_EQ(result.out,
              "original: orig.bin\n"
              "tuned:    tuned.bin\n"
              "  type      Bosch Motronic ME7.xx\n"
              "  line 1    0261 ME7.5 1037\n"
              "! line 2  < 0261 ME7.5 2000\n"
              "                         ^^\n"
              "          > 0261 ME7.5 2099\n"
              "                         ^^\n"
              "! line 3  < 4013.00 ME7.5\n"
              "          > 40133.00 ME7.5\n"
              "                ^\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications differ: identification lines; the tuned file's "
              "checksums were not checked.\n"
              "Differing bytes: 11 in 3 ranges\n"
              "  0x0000D5–0x0000D6  2 bytes  identification\n"
              "  0x000130–0x000131  2 bytes  identification\n"
              "  0x000133–0x000139  7 bytes  identification\n");
    EXPECT_EQ(result.err, "");
}

// A type is a name, equal or not: no carets under it.
TEST_F(KvarnolIdBeyondOneFile, CompareMarksADifferentTypeAndASideThatYieldsNothing) {
    // The files are also of different length, 200, 300 and 300 bytes, so the sizes and the tail of
    // the longer file appear in the expected output too.
    folder.write("me7.bin", me7File({"0261 ME7.5 1037"}));
    folder.write("siemens.bin", fileWithMarkersAt(300, {{100, "5WK9 SIM266"}}));
    folder.write("nothing.bin", std::string(300, '\0'));

    // The unmarked characters are what the two texts share in order: a "5" and a space, at the end
    // of "ME7.5 " in one and at places 0 and 4 of the other. The ranges go by offset: 4 bytes, an
    // equal space at 0x68, then 10 bytes. The 100 bytes past the shorter file's end count as
    // differing although they are zero, which makes 114.
    EXPECT_EQ(run({"--compare", "me7.bin", "siemens.bin"}).out,
              "original: me7.bin\n"
              "tuned:    siemens.bin\n"
              "! type    < Bosch Motronic ME7.xx\n"
              "          > Siemens\n"
              "! line 1  < 0261 ME7.5 1037\n"
              "            ^^^^^^^^^  ^^^^\n"
              "          > 5WK9 SIM266\n"
              "             ^^^ ^^^^^^\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications differ: type, identification lines; the tuned file's "
              "checksums were not checked.\n"
              "The sizes differ: the original has 200 bytes, the tuned file 300 bytes.\n"
              "Differing bytes: 114 in 3 ranges\n"
              "  0x000064–0x000067  4 bytes  identification\n"
              "  0x000069–0x000072  10 bytes  identification\n"
              "  0x0000C8–0x00012B  100 bytes\n");
    // The empty side is told as "(none)", and no carets are drawn, since there is no text to align
    // with. All 15 bytes of the identification differ from zero, its spaces too, and with the 100
    // bytes of the longer file that makes 115.
    EXPECT_EQ(run({"--compare", "nothing.bin", "me7.bin"}).out,
              "original: nothing.bin\n"
              "tuned:    me7.bin\n"
              "! type    < (no identification found)\n"
              "          > Bosch Motronic ME7.xx\n"
              "! line 1  < (none)\n"
              "          > 0261 ME7.5 1037\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications differ: type, identification lines; the tuned file's "
              "checksums were not checked.\n"
              "The sizes differ: the original has 300 bytes, the tuned file 200 bytes.\n"
              "Differing bytes: 115 in 2 ranges\n"
              "  0x000064–0x000072  15 bytes  identification\n"
              "  0x0000C8–0x00012B  100 bytes\n");
}

TEST_F(KvarnolIdBeyondOneFile, CompareCountsTheNumbersInTheVerdict) {
    folder.write("orig.bin", me7Image("1037362287"));
    folder.write("tuned.bin", me7Image("1037362288"));
    // Twelve spaces take the place of the 12-character part number, so the component and version
    // keep their offsets and the file its size.
    folder.write("nopart.bin", me7Image("1037362287", std::string(12, ' ')));
    EXPECT_EQ(run({"--compare", "orig.bin", "orig.bin"}).exitStatus, 0);

    const ProgramRun changed = run({"--compare", "orig.bin", "tuned.bin"});
    EXPECT_EQ(changed.exitStatus, 1);
    // The software number starts at offset 310, so its last digit is at 319, which is 0x13F: the
    // one differing byte. The byte's range is labelled "numbers", where the other tests have
    // "identification".
    EXPECT_EQ(changed.out,
              "original: orig.bin\n"
              "tuned:    tuned.bin\n"
              "  type         Bosch Motronic ME7.xx\n"
              "  line 1       Z,40/1/ME7.5/5/4013.00//24/D02/210201//\n"
              "  hardware     0261207436\n"
              "! software   < 1037362287\n"
              "                        ^\n"
              "             > 1037362288\n"
              "                        ^\n"
              "  part         06A906032HJ\n"
              "  component    1.8L R4/5VT\n"
              "  version      0002\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications differ: software number; the tuned file's "
              "checksums were not checked.\n"
              "Differing bytes: 1 in 1 range\n"
              "  0x00013F–0x00013F  1 byte  numbers\n");
    const auto json = jsonLines(run({"--json", "--compare", "orig.bin", "tuned.bin"}).out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["agree"], false);
    EXPECT_EQ(json[0]["tuned"]["numbers"]["software"], "1037362288");
    // "what" has one entry for each range, so one range gives an array of one.
    EXPECT_EQ(json[0]["differences"]["what"], ordered_json::array({"numbers"}));

    // A number that one file has and the other has not is a difference.
    const ProgramRun missing = run({"--compare", "orig.bin", "nopart.bin"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.out.find("! part       < 06A906032HJ\n"
                               "             > (none)\n"),
              std::string::npos)
        << missing.out;
    // The component and version have the same bytes in both files, yet they are told as different
    // as well: with the part number blanked out they are not found either.
    EXPECT_NE(missing.out.find("differ: part number, component, version; the tuned file's "
                               "checksums were not checked.\n"),
              std::string::npos);
}

// An ME7 image whose checksums hold, or one with a flipped bit in a block
// of the multipoint table; the sums over the whole flash fail with it.
std::string me7ImageWithChecksums(bool broken) {
    // The flipped bit is at offset 0x40001, inside the block from 0x40000 to 0x43FFF that the
    // tests expect to see named. The stored sums are left alone, so they no longer match the data.
    std::vector<std::uint8_t> image = me7test::buildMe7Image();
    if (broken)
        image[0x40001] ^= 0x01;
    return {image.begin(), image.end()};
}

// The image with a software number written into a block of the multipoint
// table, its checksums left uncorrected.
std::string me7ImageWithSoftwareNumber() {
    std::string image = me7ImageWithChecksums(false);
    // A space, ten digits and a space replace exactly 12 bytes. With another length everything
    // behind them would move, and the image would no longer be laid out as the checksums expect.
    image.replace(0x40000, 12, " 1037362395 ");
    return image;
}

// Covers both ways of telling checksums: plain identification, which counts them and names the
// failing ones, and --compare, where the tuned file's checksums enter the verdict.
TEST_F(KvarnolIdBeyondOneFile, ChecksumsAreCountedAndAFailingOneIsNamed) {
    folder.write("good.bin", me7ImageWithChecksums(false));
    folder.write("bad.bin", me7ImageWithChecksums(true));
    folder.write("plain.bin", me7File({"0261 ME7.5 1037"}));

    const ProgramRun good = run({"good.bin"});
    // The beginning and end of the line are looked for separately, which leaves the number of
    // checksums in the image open.
    EXPECT_NE(good.out.find("\n  checksums  ME7: "), std::string::npos) << good.out;
    EXPECT_NE(good.out.find(" checked, all valid\n"), std::string::npos) << good.out;
    // A file without a checksum check gets no such line at all, where --compare says "not
    // checked".
    EXPECT_EQ(run({"plain.bin"}).out.find("checksums"), std::string::npos);

    const ProgramRun bad = run({"--checksums", "bad.bin"});
    // Three fail from the one flipped bit: the block that holds it and the sums over the whole
    // flash.
    EXPECT_NE(bad.out.find("  checksums  ME7: 3 of "), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("\n    multipoint  0x040000\u20130x043FFF  stored 0x"),
              std::string::npos)
        << bad.out;

    const auto json = jsonLines(run({"--json", "bad.bin", "plain.bin"}).out);
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["checksums"]["kind"], "me7");
    EXPECT_EQ(json[0]["checksums"]["errors"], 3);
    // JSON counts bytes from 1, the text from 0 in hexadecimal: 262145 to 278528 here is the block
    // 0x040000 to 0x043FFF above. The two sums differ by 0x100, which is what setting the lowest
    // bit of a byte at an odd offset adds to a sum of little-endian 16-bit words.
    EXPECT_EQ(json[0]["checksums"]["failed"][1],
              ordered_json::parse(R"({"kind": "multipoint", "fault": "wrong-value",
                  "first": 262145, "last": 278528, "stored": "0x10034239",
                  "stored_at": 130281, "computed": "0x10034339"})"));
    EXPECT_TRUE(json[1]["checksums"].is_null());

    // The tuned file's checksums decide the verdict, the original's do not.
    EXPECT_EQ(run({"--compare", "good.bin", "good.bin"}).exitStatus, 0);
    // Two identical files still give 1 when the tuned one's checksums fail. The run with bad.bin
    // as the original and good.bin as the tuned file, further down, gives 0.
    EXPECT_EQ(run({"--compare", "bad.bin", "bad.bin"}).exitStatus, 1);
    const ProgramRun compared = run({"--compare", "good.bin", "bad.bin"});
    EXPECT_EQ(compared.exitStatus, 1);
    EXPECT_NE(compared.out.find("Checksums of the tuned file: 3 of "), std::string::npos);
    EXPECT_NE(compared.out.find("The identifications agree, but the tuned file's checksums "
                                "fail.\n"),
              std::string::npos)
        << compared.out;
    EXPECT_EQ(run({"--compare", "bad.bin", "good.bin"}).exitStatus, 0);

    // What differs is still named; the checksums are no difference.
    folder.write("numbered.bin", me7ImageWithSoftwareNumber());
    // The number is written over part of a summed block, so this one change brings both a
    // differing number and failing checksums. The verdict must tell both in one sentence.
    const ProgramRun both = run({"--compare", "good.bin", "numbered.bin"});
    EXPECT_EQ(both.exitStatus, 1);
    EXPECT_NE(both.out.find("\nThe identifications differ: software number; the tuned file's "
                            "checksums fail.\n"),
              std::string::npos)
        << both.out;
}

// "  0x00000A–0x00000A  1 byte": one differing byte at the 0-based `offset`.
std::string oneByteRange(std::size_t offset) {
    // The buffer holds the longest possible line: the text takes 30 bytes with six-digit offsets,
    // the dash being three bytes in UTF-8, and 51 with two offsets of 16 digits and the
    // terminating zero. Both ends are the same offset because the last byte of a range is
    // included.
    char line[64];
    std::snprintf(line, sizeof line, "  0x%06zX–0x%06zX  1 byte\n", offset, offset);
    return line;
}

// The bytes that differ, after the identifications: separate bytes outside
// the identification and two bytes that only the tuned file has.
TEST_F(KvarnolIdBeyondOneFile, CompareTellsTheRangesOfDifferingBytes) {
    const std::string original = me7File({"0261 ME7.5 1037"});
    std::string tuned = original + "xy";
    std::string expectedText =
        "original: orig.bin\n"
        "tuned:    tuned.bin\n"
        "  type      Bosch Motronic ME7.xx\n"
        "  line 1    0261 ME7.5 1037\n"
        "Checksums of the tuned file: not checked (no check for this kind of file)\n"
        "The identifications agree, but the tuned file's checksums "
        "were not checked.\n"
        "The sizes differ: the original has 200 bytes, the tuned file 202 "
        "bytes.\n"
        "Differing bytes: 24 in 23 ranges\n";
    auto ranges = ordered_json::array();
    // Offsets 10 to 52 in steps of 2 are 22 single bytes. The equal byte between neighbours keeps
    // them from joining into one range, and all lie well before the identification at offset 100.
    // With the two bytes added at the end that makes 24 bytes in 23 ranges.
    for (std::size_t offset = 10; offset < 54; offset += 2) {
        tuned[offset] = '\x01';
        // JSON positions count from 1, so offset 10 becomes the pair 11, 11.
        ranges.push_back({offset + 1, offset + 1});
        // The text lists 20 ranges unless --ranges is given. The size is read after the push, so
        // the 20th range, at offset 48, is still written.
        if (ranges.size() <= 20)
            expectedText += oneByteRange(offset);
    }
    // The added "xy" is at offsets 200 and 201, which are positions 201 and 202.
    ranges.push_back({201, 202});
    // None of them lies in a place of known meaning.
    const ordered_json what(ranges.size(), nullptr);
    folder.write("orig.bin", original);
    folder.write("tuned.bin", tuned);

    const ProgramRun text = run({"--compare", "orig.bin", "tuned.bin"});
    EXPECT_EQ(text.exitStatus, 0) << text.err; // the identifications agree
    // 23 ranges less the 20 listed leave 3: offsets 0x32 and 0x34, and the two bytes at the end.
    // The run with --ranges below shows just these in place of the last line.
    EXPECT_EQ(text.out, expectedText + "  … 3 more\n");

    const ProgramRun every = run({"--ranges", "--compare", "orig.bin", "tuned.bin"});
    EXPECT_EQ(every.out, expectedText + "  0x000032–0x000032  1 byte\n"
                                        "  0x000034–0x000034  1 byte\n"
                                        "  0x0000C8–0x0000C9  2 bytes\n");

    const ProgramRun json = run({"--json", "--compare", "orig.bin", "tuned.bin"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // JSON gives all 23 ranges without --ranges, so nothing is cut off for a program that reads
    // it. "what" has as many entries as there are ranges, all null here.
    EXPECT_EQ(jsonLines(json.out).at(0)["differences"], ordered_json({{"bytes", 24},
                                                                      {"ranges", ranges},
                                                                      {"what", what},
                                                                      {"ranges_total", 23},
                                                                      {"sizes", {200, 202}}}));

    folder.write("same.bin", original);
    // Equal files get one closing sentence in place of the lines on sizes and differing bytes.
    EXPECT_EQ(run({"--compare", "orig.bin", "same.bin"}).out,
              "original: orig.bin\n"
              "tuned:    same.bin\n"
              "  type      Bosch Motronic ME7.xx\n"
              "  line 1    0261 ME7.5 1037\n"
              "Checksums of the tuned file: not checked (no check for this kind of file)\n"
              "The identifications agree, but the tuned file's "
              "checksums were not checked.\n"
              "The files are identical.\n");
    EXPECT_EQ(
        jsonLines(run({"--json", "--compare", "orig.bin", "missing.bin"}).out).at(0)["differences"],
        nullptr);
}

// ---------------------------------------------------------------------------
// Folders and CSV

TEST_F(KvarnolIdBeyondOneFile, WalksFoldersInPathOrderWithoutFollowingLinks) {
    SKIP_UNLESS_POSIX("symbolic links, which Windows lets only administrators make");
    const std::string id = me7File({"0261 ME7.5 1037"});
    fs::create_directories(folder.path() / "top" / "a");
    folder.write("top/b.bin", id);
    folder.write("top/a-1.bin", id); // "a-1.bin" sorts before "a/": '-' comes before '/'
    folder.write("top/a/x.BIN", id);
    folder.write("top/a/y.txt", id);
    // The link targets are relative to the folder that holds the links, so both links resolve. If
    // they were followed, the lists below would have more entries.
    fs::create_symlink("a/x.BIN", folder.path() / "top/link.bin");
    fs::create_directory_symlink("a", folder.path() / "top/linked-folder");

    // Gives the file names in the order of the output, so that the comparisons check the order as
    // well as the set.
    const auto filesOf = [](const ProgramRun& result) {
        Strings files;
        for (const ordered_json& object : jsonLines(result.out))
            files.push_back(object["file"]);
        return files;
    };
    const ProgramRun all = run({"--json", "-r", "top"});
    EXPECT_EQ(all.exitStatus, 0) << all.err;
    EXPECT_EQ(filesOf(all), (Strings{"top/a-1.bin", "top/a/x.BIN", "top/a/y.txt", "top/b.bin"}));

    // --include narrows the files found in folders, letter case ignored,
    // not those named.
    const ProgramRun bins = run({"--json", "-r", "--include", "*.bin", "top/", "top/a/y.txt"});
    // "top/a/y.txt" does not match the pattern but is named on the command line, so it stays, and
    // it comes after the folder's files because it was named after it. The slash in "top/" must
    // not be doubled in the paths.
    EXPECT_EQ(filesOf(bins), (Strings{"top/a-1.bin", "top/a/x.BIN", "top/b.bin", "top/a/y.txt"}));

    // Without -r a folder is no control-unit file, as before.
    const ProgramRun plain = run({"top"});
    // A folder given without -r counts as a file that could not be read, hence 2 and not 1.
    EXPECT_EQ(plain.exitStatus, 2);
    EXPECT_EQ(plain.err, "top: error: is a folder (use -r to walk it)\n");
}

TEST_F(KvarnolIdBeyondOneFile, ABatchGoesOnAfterAFailureAndEndsWithItsStatus) {
    fs::create_directories(folder.path() / "top");
    folder.write("top/nothing.bin", std::string(300, '\0'));
    folder.write("top/unit.bin", me7File({"0261 ME7.5 1037"}));
    // The missing file comes first, so the results for the folder show that the run went on after
    // the error.
    const ProgramRun result = run({"-r", "missing.bin", "top"});
    // The worst outcome sets the status: the missing file's 2 prevails over the 1 that nothing.bin
    // gives by itself, as the run without the missing file shows at the end.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err, "missing.bin: error: File not found\n");
    EXPECT_EQ(result.out, "top/nothing.bin: no identification found\n"
                          "top/unit.bin: Bosch Motronic ME7.xx\n"
                          "  @106  0261 ME7.5 1037\n");
    EXPECT_EQ(run({"-r", "top"}).exitStatus, 1);
}

// No file found is nothing identified, and said so.
TEST_F(KvarnolIdBeyondOneFile, FoldersWithoutAFileToIdentifySaySo) {
    fs::create_directories(folder.path() / "empty");
    fs::create_directories(folder.path() / "top");
    folder.write("top/unit.bin", me7File({"0261 ME7.5 1037"}));
    // An empty folder and a pattern that fits no file have different messages, so that the user
    // can tell which to correct. Two folders without a match still give one message, and --json
    // does not change it.
    const std::vector<std::pair<Strings, std::string>> cases{
        {{"-r", "empty"}, "kvarnol-id: no file found in the folders given\n"},
        {{"-r", "--include", "*.xyz", "top"},
         "kvarnol-id: no file in the folders given matched --include '*.xyz'\n"},
        {{"--json", "-r", "--include", "*.xyz", "top", "empty"},
         "kvarnol-id: no file in the folders given matched --include '*.xyz'\n"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        // Finding no file is 1, like a file that is not identified; 2 is kept for errors. Standard
        // output stays empty even with --json.
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message);
    }
}

TEST_F(KvarnolIdBeyondOneFile, NumbersComeOncePerFileInEveryFormat) {
    folder.write("golf.bin", me7Image("1037362287"));
    // The numbers belong to the file and not to one identification, so they have a line of their
    // own after the identifications.
    EXPECT_EQ(run({"golf.bin"}).out,
              "golf.bin: Bosch Motronic ME7.xx\n"
              "  @108  Z,40/1/ME7.5/5/4013.00//24/D02/210201//\n"
              "  numbers  HW 0261207436  SW 1037362287  06A906032HJ  1.8L R4/5VT  0002\n");
    // With --all the numbers still stand at the top level of the object and not within a type.
    EXPECT_EQ(jsonLines(run({"--json", "--all", "golf.bin"}).out)[0]["numbers"],
              ordered_json::parse(R"({"hardware": "0261207436", "software": "1037362287",
                  "part": "06A906032HJ", "component": "1.8L R4/5VT", "version": "0002"})"));
    // Rows end in CR LF. The identification is quoted because it has a comma in it; the two empty
    // fields before 108 are the checksum columns, as this image has no checksums that are checked.
    EXPECT_EQ(run({"--csv", "golf.bin"}).out,
              "file,type,type_id,hardware,software,part,component,version,checksums_checked,"
              "checksum_errors,position,"
              "identification,checksums_not_found\r\n"
              "golf.bin,Bosch Motronic ME7.xx,me7,0261207436,1037362287,06A906032HJ,1.8L R4/5VT,"
              "0002,,,108,\"Z,40/1/ME7.5/5/4013.00//24/D02/210201//\",\r\n");
}

TEST_F(KvarnolIdBeyondOneFile, CsvQuotesFieldsAsRfc4180Says) {
    SKIP_UNLESS_POSIX("a quotation mark in a file name");
    // The name has both characters that force quoting, a comma and quotation marks. Each inner
    // mark is doubled and the whole field is quoted, which gives "unit,""1"".bin" with the quotes
    // as part of the output.
    const std::string name = "unit,\"1\".bin";
    // Two identifications make two rows, and each repeats the file and type. Only the second text
    // has a comma, so it alone is quoted.
    folder.write(name, me7File({"0261 ME7.5 1037", "0261,ME7.5"}));
    const ProgramRun result = run({"--csv", name});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "file,type,type_id,hardware,software,part,component,version,checksums_checked,"
              "checksum_errors,position,identification,checksums_not_found\r\n"
              "\"unit,\"\"1\"\".bin\",Bosch Motronic ME7.xx,me7,,,,,,,,106,0261 ME7.5 1037,\r\n"
              "\"unit,\"\"1\"\".bin\",Bosch Motronic ME7.xx,me7,,,,,,,,206,\"0261,ME7.5\",\r\n");
}

// ---------------------------------------------------------------------------
// --all and --context

TEST_F(KvarnolIdBeyondOneFile, AllShowsEveryTypeThatMatchesInRetryOrder) {
    // The ME7 text comes first in the file and the Marelli text 200 bytes later, while the output
    // has them the other way round. The order is thus that of the types, not of the positions.
    folder.write("both.bin", fileWithMarkersAt(400, {{100, "0261 ME7.5"}, {300, "IAW MAR 1"}}));
    folder.write("me7.bin", me7File({"0261 ME7.5 1037"}));
    folder.write("nothing.bin", std::string(300, '\0'));

    const ProgramRun plain = run({"--all", "both.bin", "me7.bin", "nothing.bin"});
    // The status is 1 because nothing.bin has no match; several matching types in one file are no
    // error.
    EXPECT_EQ(plain.exitStatus, 1);
    // A file that one type matches is printed as it is without --all; only both.bin gets the count
    // and the extra level of indentation.
    EXPECT_EQ(plain.out, "both.bin: 2 types match: Magnetti Marelli, Bosch Motronic ME7.xx\n"
                         "  Magnetti Marelli\n"
                         "    @305  IAW MAR 1\n"
                         "  Bosch Motronic ME7.xx\n"
                         "    @106  0261 ME7.5\n"
                         "me7.bin: Bosch Motronic ME7.xx\n"
                         "  @106  0261 ME7.5 1037\n"
                         "nothing.bin: no identification found\n");

    const auto objects = jsonLines(run({"--all", "--json", "both.bin", "nothing.bin"}).out);
    ASSERT_EQ(objects.size(), 2u);
    // The numbers and checksums are told once for the file, beside the list of types. Numbers that
    // are not found are null one by one, while the checksums are null as a whole.
    EXPECT_EQ(objects[0], ordered_json::parse(R"({"file": "both.bin", "types": [
        {"type": "Magnetti Marelli", "type_id": "marelli", "identifications": ["IAW MAR 1"],
         "positions": [305]},
        {"type": "Bosch Motronic ME7.xx", "type_id": "me7", "identifications": ["0261 ME7.5"],
         "positions": [106]}
    ], "numbers": {"hardware": null, "software": null, "part": null, "component": null,
                   "version": null}, "checksums": null})"));
    // A file that no type matches still has its object, with an empty array and not null, so a
    // reader can loop over it without a special case.
    EXPECT_EQ(objects[1]["types"], ordered_json::array());

    // CSV has no nesting, so each type that matches gets a row of its own with the file name
    // repeated.
    EXPECT_EQ(run({"--all", "--csv", "both.bin"}).out,
              "file,type,type_id,hardware,software,part,component,version,checksums_checked,"
              "checksum_errors,position,identification,checksums_not_found\r\n"
              "both.bin,Magnetti Marelli,marelli,,,,,,,,305,IAW MAR 1,\r\n"
              "both.bin,Bosch Motronic ME7.xx,me7,,,,,,,,106,0261 ME7.5,\r\n");
}

TEST_F(KvarnolIdBeyondOneFile, ContextGivesTheWindowClampedToTheFileAndBytesAroundTheMarker) {
    // Markers at bytes 3 and 196 of 200: the ME7 window (9 bytes before the
    // marker, 80 long) runs over the start of the file and over its end.
    std::string bytes = fileWithMarkersAt(200, {{2, "ME7"}, {195, "ME7"}});
    // The first and last bytes are given values other than zero, so the dumps show whether they
    // reach the very ends of the file.
    bytes[0] = '\x01';
    bytes[199] = '\x02';
    folder.write("edges.bin", bytes);

    const ProgramRun json = run({"--json", "--context", "4", "--type", "me7", "edges.bin"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    const auto objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["positions"], ordered_json::array({3, 196}));
    // The first marker is at offset 2, so its window would run from -7 to 72 and is cut to bytes 1
    // to 73. The second, at 195, would run from 186 to 265 and is cut to 187 to 200. A dump is the
    // 3 marker bytes with up to 4 on each side; here 2 bytes are left before the first marker and
    // 2 after the second, so both have 9.
    EXPECT_EQ(objects[0]["context"], ordered_json::parse(R"([
        {"window_first": 1, "window_last": 73, "dump_first": 1, "dump": "01 00 4d 45 37 00 00 00 00"},
        {"window_first": 187, "window_last": 200, "dump_first": 192,
         "dump": "00 00 00 00 4d 45 37 00 02"}
    ])"));

    const ProgramRun plain = run({"--context", "4", "--type", "me7", "edges.bin"});
    // The dump starts at the position after the "@" and leaves a wider gap after eight bytes.
    // Bytes that are no printable characters become dots, so the ends 01 and 02 look like the
    // zeros in the text column but not in the hexadecimal one.
    EXPECT_EQ(plain.out, "edges.bin: Bosch Motronic ME7.xx\n"
                         "  @3  ME7\n"
                         "      window: bytes 1 to 73\n"
                         "      @1  01 00 4d 45 37 00 00 00  00                       |..ME7....|\n"
                         "  @196  ME7\n"
                         "        window: bytes 187 to 200\n"
                         "        @192  00 00 00 00 4d 45 37 00  02                       "
                         "|....ME7..|\n");

    // A context of 0 is allowed and gives the marker's bytes alone, so dump_first equals the
    // position. The four added columns go before checksums_not_found, which stays the last.
    EXPECT_EQ(run({"--csv", "--context", "0", "--type", "me7", "edges.bin"}).out,
              "file,type,type_id,hardware,software,part,component,version,checksums_checked,"
              "checksum_errors,position,identification,"
              "window_first,window_last,dump_first,"
              "dump,checksums_not_found\r\n"
              "edges.bin,Bosch Motronic ME7.xx,me7,,,,,,,,3,ME7,1,73,3,4d 45 37,\r\n"
              "edges.bin,Bosch Motronic ME7.xx,me7,,,,,,,,196,ME7,187,200,196,4d 45 37,\r\n");
}

// Each refusal is one line on standard error that names what is wrong
// (an empty message: any one line).
TEST_F(KvarnolIdBeyondOneFile, CombinationsThatMakeNoSenseAreUsageErrors) {
    folder.write("a.bin", me7File({"0261 ME7.5 1037"}));
    // Shared by the cases with three files, one file and none: the count is wrong in each, and the
    // message is the same.
    const std::string twoFiles = "kvarnol-id: --compare takes two files: --compare ORIGINAL TUNED "
                                 "(see kvarnol-id --help)\n";
    // Besides excluded pairs, the cases hold options that lack the one they depend on, such as
    // --include without -r and --ranges without --compare, and values of --context that are no
    // count.
    const std::vector<std::pair<Strings, std::string>> cases{
        {{"--json", "--csv", "a.bin"}, ""},
        {{"--all", "--type", "me7", "a.bin"}, ""},
        {{"--include", "*.bin", "a.bin"}, ""},
        {{"--compare", "a.bin", "a.bin", "a.bin"}, twoFiles},
        {{"--compare", "a.bin"}, twoFiles},
        {{"--json", "--compare"}, twoFiles},
        {{"--compare", "a.bin", "a.bin", "--csv"},
         "kvarnol-id: --csv excludes --compare (see kvarnol-id --help)\n"},
        {{"--compare", "a.bin", "a.bin", "--all"}, ""},
        {{"--compare", "a.bin", "a.bin", "-r"}, ""},
        {{"--compare", "a.bin", "a.bin", "--context", "2"}, ""},
        {{"--ranges", "a.bin"}, ""},
        {{"--require-checksums", "a.bin"}, ""},
        {{"--context", "-1", "a.bin"}, ""},
        {{"--context", "x", "a.bin"}, ""},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        // The file a.bin exists and can be identified, so the 2 can come only from the arguments.
        // The empty standard output shows that nothing was printed for it before the refusal.
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        if (message.empty()) {
            // rfind with position 0 looks for the prefix at the very start only, so a result of 0
            // means that the message begins with the program's name. Together with the count of
            // line ends this checks the form and leaves the wording open.
            EXPECT_EQ(result.err.rfind("kvarnol-id: ", 0), 0u) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        } else {
            EXPECT_EQ(result.err, message);
        }
    }
}

} // namespace
