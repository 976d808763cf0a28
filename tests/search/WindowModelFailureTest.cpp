#include "IoError.h"
#include "ScanFixture.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

using kvarnol::Panel;
using Strings = std::vector<std::string>;

namespace {

// The message the error box would show, or "" when the operation ended normally.
std::string errorOf(ScanFixture& run, const std::string& path) {
    try {
        run.scanPath(Panel::Upper, path);
    } catch (const kvarnol::IoError& error) {
        return kvarnol::errorBoxText(error);
    }
    return "";
}

struct OpenFailure {
    const char* name;
    std::function<std::string(ScanFixture&)> makePath;
    std::string message;
    friend void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }
};

class OpenFailures : public testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailures, EndTheOperationWithTheErrorBox) {
    ScanFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = GetParam().makePath(run);

    EXPECT_EQ(errorOf(run, path), GetParam().message);
    // The path box shows the path; nothing after the failed step ran.
    EXPECT_EQ(run.window.events(), Strings{"started Upper " + path});
}

ScanFixture& withOpenError(ScanFixture& run, int error) {
    run.files.openError = error;
    return run;
}

INSTANTIATE_TEST_SUITE_P(
    Scan, OpenFailures,
    testing::Values(
        OpenFailure{"MissingFile", [](auto& run) { return run.folder.path("missing.bin"); },
                    "File not found."},
        OpenFailure{"MissingFolder", [](auto& run) { return run.folder.path("missing/ecu.bin"); },
                    "Invalid filename."},
        OpenFailure{"FileUsedAsFolder",
                    [](auto& run) { return run.folder.write("ecu.bin", "") + "/x.bin"; },
                    "Invalid filename."},
        OpenFailure{"Folder", [](auto& run) { return run.folder.path(""); }, "File access denied."},
        OpenFailure{"NamedPipeWithoutWriter",
                    [](auto& run) {
                        const auto path = run.folder.path("pipe");
                        ::mkfifo(path.c_str(), 0600);
                        return path;
                    },
                    "File access denied."},
        OpenFailure{"CharacterDevice", [](auto&) { return std::string("/dev/zero"); },
                    "File access denied."},
        OpenFailure{"NoReadPermission",
                    [](auto& run) { return withOpenError(run, EACCES).folder.write("a", "x"); },
                    "File access denied."},
        OpenFailure{"ReadOnlyFileSystem",
                    [](auto& run) { return withOpenError(run, EROFS).folder.write("a", "x"); },
                    "File access denied."},
        OpenFailure{"TooManyOpenFiles",
                    [](auto& run) { return withOpenError(run, EMFILE).folder.write("a", "x"); },
                    "Too many open files."},
        OpenFailure{"OtherSystemError",
                    [](auto& run) { return withOpenError(run, EBUSY).folder.write("a", "x"); },
                    "I/O error 16."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFailures, KeepTheLinesFoundSoFarAndMakeNoReport) {
    ScanFixture run;
    run.choose(Panel::Upper, Me7);
    const auto path = run.folder.write("ecu.bin", "ME7 1" + filler(300'000) + "ME7 2");
    run.files.readError = EIO;
    run.files.readErrorFrom = 300'000; // in the second block of the scan

    EXPECT_EQ(errorOf(run, path), "I/O error 5.");
    EXPECT_EQ(run.window.result(Panel::Upper), "ME7 1\r\n");
    EXPECT_TRUE(run.window.status().starts_with("prohledávám soubor: "));
    EXPECT_TRUE(run.window.messages().empty());
}

TEST(ReadFailures, AFileThatShrinksDuringTheScanReadsBeyondItsEnd) {
    ScanFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = run.folder.write("ecu.bin", filler(1500));
    run.files.shrinkTo = 1200;

    EXPECT_EQ(errorOf(run, path), "Read beyond end of file.");
    EXPECT_EQ(run.window.status(), "prohledávám soubor: 1001");
    EXPECT_FALSE(run.window.buttonEnabled(Panel::Upper));
}

TEST(ReadFailures, AWindowCutShortByAShrinkingFileReadsBeyondItsEnd) {
    ScanFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = run.folder.write("ecu.bin", filler(100) + "EDC" + filler(200));
    run.files.shrinkTo = 150; // the scan's first block was read before

    EXPECT_EQ(errorOf(run, path), "Read beyond end of file.");
    EXPECT_EQ(run.window.result(Panel::Upper), "");
    EXPECT_EQ(run.window.status(), "analyzuji data");
}

// The pass reads on after its type has stopped, for the numbers and the
// checksums; a failure there leaves what the scan found and tells why the
// numbers are missing.
TEST(ReadFailures, AfterTheTypeHasStoppedOnlyTheNumbersAreMissing) {
    for (const bool shrinks : {false, true}) {
        SCOPED_TRACE(shrinks);
        ScanFixture run;
        run.choose(Panel::Upper, Edc);
        const auto path =
            run.folder.write("ecu.bin", filler(100) + "0281 EDC16C8" + filler(300'000));
        if (shrinks)
            run.files.shrinkTo = 200'000;
        else {
            run.files.readError = EIO;
            run.files.readErrorFrom = 300'000; // in the second block
        }

        EXPECT_EQ(errorOf(run, path), "");
        EXPECT_EQ(run.window.result(Panel::Upper), "0281 EDC16C8\r\n");
        const Strings events = run.window.events();
        EXPECT_EQ(events.at(events.size() - 2),
                  "details Upper unreadable: " +
                      std::string(shrinks ? "Read beyond end of file." : "I/O error 5."));
        EXPECT_EQ(events.back(), "status hotovo");
    }
}

TEST(ErrorBox, AddsOneFullStop) {
    EXPECT_EQ(kvarnol::errorBoxText(kvarnol::IoError::fileNotFound()), "File not found.");
    EXPECT_EQ(kvarnol::errorBoxText(std::runtime_error("Ends in one.")), "Ends in one.");
}

} // namespace
