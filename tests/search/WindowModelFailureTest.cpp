// Files that cannot be opened or read: the error box, and what stays shown.

#include "ModelFixture.h"
#include "engine/IoError.h"
#include "search/Texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using kvarnol::Panel;
using kvarnol::WindowView;
using Strings = std::vector<std::string>;

namespace {

// The text of the error box the upper panel's scan of `path` showed, or ""
// when the operation ended normally.
std::string errorOf(ModelFixture& run, const std::string& path) {
    run.scanPath(Panel::Upper, path);
    const Strings errors = run.errors();
    EXPECT_LE(errors.size(), 1u);
    return errors.empty() ? "" : errors.back();
}

struct OpenFailure {
    const char* name;
    std::function<std::string(ModelFixture&)> makePath;
    std::string message;
    friend void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }
};

class OpenFailures : public testing::TestWithParam<OpenFailure> {};

TEST_P(OpenFailures, EndTheOperationWithTheErrorBox) {
    ModelFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = GetParam().makePath(run);
    run.forget();

    EXPECT_EQ(errorOf(run, path), GetParam().message);
    // The path box shows the path; nothing after the failed step ran, and
    // the button stays off.
    EXPECT_EQ(run.events(),
              (Strings{"path Upper " + path, "button Upper off", "error " + GetParam().message}));
    EXPECT_FALSE(run.view().busy);
}

ModelFixture& withOpenError(ModelFixture& run, int error) {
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
    ModelFixture run;
    run.choose(Panel::Upper, Me7);
    const auto path = run.folder.write("ecu.bin", "ME7 1" + filler(300'000) + "ME7 2");
    run.files.readError = EIO;
    run.files.readErrorFrom = 300'000; // in the second block of the scan

    EXPECT_EQ(errorOf(run, path), "I/O error 5.");
    EXPECT_EQ(run.view().upper.lines, Strings{"ME7 1"});
    EXPECT_TRUE(run.view().status.starts_with("prohledávám soubor: "));
    EXPECT_TRUE(run.messages().empty());
}

TEST(ReadFailures, AFileThatShrinksDuringTheScanReadsBeyondItsEnd) {
    ModelFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = run.folder.write("ecu.bin", filler(1500));
    run.files.shrinkTo = 1200;

    EXPECT_EQ(errorOf(run, path), "Read beyond end of file.");
    EXPECT_EQ(run.view().status, "prohledávám soubor: 1001");
    EXPECT_FALSE(run.view().upper.buttonEnabled);
}

TEST(ReadFailures, AWindowCutShortByAShrinkingFileReadsBeyondItsEnd) {
    ModelFixture run;
    run.choose(Panel::Upper, Edc);
    const auto path = run.folder.write("ecu.bin", filler(100) + "EDC" + filler(200));
    run.files.shrinkTo = 150; // the scan's first block was read before

    EXPECT_EQ(errorOf(run, path), "Read beyond end of file.");
    EXPECT_TRUE(run.view().upper.lines.empty());
    EXPECT_EQ(run.view().status, "analyzuji data");
}

// The pass reads on after its type has stopped, for the numbers and the
// checksums; a failure there leaves what the scan found and tells why the
// numbers are missing.
TEST(ReadFailures, AfterTheTypeHasStoppedOnlyTheNumbersAreMissing) {
    for (const bool shrinks : {false, true}) {
        SCOPED_TRACE(shrinks);
        ModelFixture run;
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
        EXPECT_EQ(run.view().upper.lines, Strings{"0281 EDC16C8"});
        const Strings events = run.events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(Strings(events.end() - 3, events.end()),
                  (Strings{"numbers Upper čísla a kontrolní součty nelze přečíst: " +
                               std::string(shrinks ? "Read beyond end of file." : "I/O error 5."),
                           "status hotovo", "status připraven"}));
    }
}

// The error box waits for the user as a message box does: the operation
// that comes next starts once it is closed, and its own box follows; a
// stop while the box is up ends quietly.
TEST(ErrorBox, HoldsTheNextOperationUntilItIsClosed) {
    ModelFixture run;
    run.closeBoxes(false);
    run.choose(Panel::Upper, Edc);
    const auto missing = run.folder.path("missing.bin");
    run.forget();
    run.model().scan(Panel::Upper, missing);
    run.model().scan(Panel::Upper, run.folder.path(""));
    run.waitFor([](const WindowView& view) { return view.notice.has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // time the next scan would take

    const WindowView waiting = run.view();
    EXPECT_TRUE(waiting.busy);
    ASSERT_EQ(waiting.notice->text, "File not found.");
    EXPECT_EQ(waiting.upper.path, missing);
    run.model().noticeClosed(waiting.notice->id);
    run.waitFor([](const WindowView& view) {
        return view.notice && view.notice->text == "File access denied.";
    });
    EXPECT_EQ(run.errors(), (Strings{"File not found.", "File access denied."}));

    run.model().stop();
    EXPECT_EQ(run.errors().size(), 2u);
}

TEST(ErrorBox, AddsOneFullStop) {
    EXPECT_EQ(kvarnol::errorBoxText(kvarnol::IoError::fileNotFound()), "File not found.");
    EXPECT_EQ(kvarnol::errorBoxText(std::runtime_error("Ends in one.")), "Ends in one.");
}

} // namespace
