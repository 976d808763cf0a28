// Both panels together: the strip's numbers, checksums, differing bytes and
// verdict, the marks of the result boxes, the files given at start-up, and
// the operation's end.

#include "ModelFixture.h"
#include "RealFirmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

using kvarnol::LineMarks;
using kvarnol::Panel;
using kvarnol::WindowView;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// Lays the two ten-digit numbers next to each other and the identification 100 filler bytes
// further on. Two such files with texts of equal length match offset for offset, so only the
// changed characters count as differing bytes.
std::string firmware(const std::string& software, const std::string& identification) {
    return filler(100) + "0261207436" + software + filler(100) + "ME7 " + identification +
           filler(100);
}

// Puts a star before a number marked as differing and a blank after each one, so a row reads "HW
// 0261207436 *SW 1037362287 ".
std::string numbersOf(const kvarnol::StripFileRows& rows) {
    std::string text;
    for (const auto& number : rows.numbers)
        text += (number.differs ? "*" : "") + number.caption + " " + number.value + " ";
    return text;
}

// An original and its tuned file, one of each in either panel.
struct ComparedFiles : ModelFixture {
    // Both scans have ended when the constructor returns, so a test starts from a finished
    // comparison. Both files stay in the fixture's folder for later scans.
    ComparedFiles() {
        choose(Panel::Upper, Me7);
        scanPath(Panel::Upper, folder.write("original.bin", firmware("1037362287", "ABC1")));
        choose(Panel::Lower, Me7);
        scanPath(Panel::Lower, folder.write("tuned.bin", firmware("1037362395", "ABC2")));
    }
};

TEST(WindowModelComparison, MarksWhatDiffersOnceBothPanelsHaveScanned) {
    ComparedFiles run;
    const WindowView view = run.view();
    // The one differing character of the identifications, in both boxes.
    const std::vector<LineMarks> oneCharacter{{false, {{7, 8}}}};
    EXPECT_EQ(view.upper.marks, oneCharacter);
    EXPECT_EQ(view.lower.marks, oneCharacter);
    EXPECT_EQ(numbersOf(view.strip.files[0]), "HW 0261207436 *SW 1037362287 ");
    EXPECT_EQ(numbersOf(view.strip.files[1]), "HW 0261207436 *SW 1037362395 ");
    EXPECT_EQ(view.strip.files[1].caption, "Soubor 2:");
    EXPECT_EQ(view.strip.files[1].checksumsState, "nekontrolováno");
    // The software numbers differ in their last three digits, 287 against 395, and the
    // identifications in one character: 3 + 1 bytes in two separate stretches.
    EXPECT_EQ(view.strip.bytesText, "Rozdílné bajty: 4, úseky: 2");
    EXPECT_EQ(view.strip.verdictText,
              "Identifikace se liší: identifikace, SW; kontrolní součty souboru 2 nebyly ověřeny.");
    EXPECT_EQ(view.strip.verdictTone, kvarnol::Tone::Warning);
}

TEST(WindowModelComparison, AWholeLineOnlyOneBoxHasIsMarked) {
    ModelFixture run;
    run.choose(Panel::Upper, Me7);
    run.scan(Panel::Upper, "ME7 1" + filler(100));
    run.choose(Panel::Lower, Me7);
    // scan() puts its bytes in ecu.bin, so the lower file is written under a name of its own;
    // otherwise it would replace the upper panel's file.
    run.scanPath(Panel::Lower, run.folder.write("b.bin", "ME7 1" + filler(100) + "ME7 2"));
    EXPECT_EQ(run.view().upper.marks, std::vector<LineMarks>{{}});
    // The first line is in both boxes and has an empty mark. The second is only in the lower box,
    // so it is marked whole and has no stretches.
    EXPECT_EQ(run.view().lower.marks, (std::vector<LineMarks>{{}, {true, {}}}));
    EXPECT_EQ(run.view().strip.verdictText,
              "Identifikace se liší: identifikace; kontrolní součty souboru 2 nebyly ověřeny.");
}

// The marks and the verdict come only when the operation has ended: a scan
// takes them away as it starts, and typing into a box takes them away
// until the next operation ends, and from that box until it is written anew.
TEST(WindowModelComparison, MarksAndVerdictWaitForTheEndOfTheNextOperation) {
    ComparedFiles run;
    run.act([](kvarnol::WindowModel& model) { model.resultEdited(Panel::Lower); });
    EXPECT_TRUE(run.view().upper.marks.empty());
    EXPECT_TRUE(run.view().lower.marks.empty());
    EXPECT_EQ(run.view().strip.verdictText, "");

    // Drops the views recorded so far, so the loop below sees only those of the scan that follows.
    run.forget();
    run.choose(Panel::Upper, Me7);
    run.scanPath(Panel::Upper, run.folder.path("original.bin"));
    const auto isReady = [](const kvarnol::Step& step) { return step.text == "připraven"; };
    // The view that first shows "připraven" is checked as well, since the break comes after the
    // expectations. Marks and verdict may appear only in a later view.
    for (const WindowView& view : run.views()) {
        EXPECT_TRUE(view.upper.marks.empty() && view.lower.marks.empty());
        EXPECT_EQ(view.strip.verdictText, "");
        if (std::ranges::any_of(view.steps, isReady))
            break;
    }
    EXPECT_FALSE(run.view().upper.marks.empty());
    EXPECT_TRUE(run.view().lower.marks.empty()); // it holds what the user typed
    // The verdict returns although the lower box was edited, because it compares what the scans
    // found and not the text in the boxes.
    EXPECT_EQ(run.view().strip.verdictText,
              "Identifikace se liší: identifikace, SW; kontrolní součty souboru 2 nebyly ověřeny.");

    // Scanning the lower file again writes its box anew, and that brings its marks back.
    run.scanPath(Panel::Lower, run.folder.path("tuned.bin"));
    EXPECT_FALSE(run.view().lower.marks.empty());
}

TEST(WindowModelComparison, AScanEmptiesItsPanelsRowAndTheComparisonAtOnce) {
    ComparedFiles run;
    run.forget();
    // Leaves the message box open, which holds the scan in the middle so that the window can be
    // examined at that point.
    run.closeBoxes(false);
    run.choose(Panel::Lower, Edc);
    // Ten filler bytes contain no marker, so this scan is bound to raise a notice. It is started
    // on the model directly, and the test then waits for the notice instead of for the end.
    run.model().scan(Panel::Lower, run.folder.write("other.bin", filler(10)));
    run.waitFor([](const WindowView& view) { return view.notice.has_value(); });

    const WindowView waiting = run.view();
    EXPECT_FALSE(waiting.strip.files[1].shown);
    EXPECT_TRUE(waiting.strip.files[0].shown);
    EXPECT_EQ(waiting.strip.bytesText, "");
    EXPECT_EQ(waiting.strip.verdictText, "");
    EXPECT_TRUE(waiting.upper.marks.empty());
    EXPECT_TRUE(waiting.busy);
    // Closing the notice by its id lets the operation finish, and only then does the verdict
    // appear.
    run.act([&](kvarnol::WindowModel& model) { model.noticeClosed(waiting.notice->id); });
    // The lower file was scanned as another type and has neither an identification nor numbers, so
    // each of the four parts differs.
    EXPECT_EQ(run.view().strip.verdictText, "Identifikace se liší: typ, identifikace, HW, SW; "
                                            "kontrolní součty souboru 2 nebyly ověřeny.");
}

// Counts how often each file is opened.
class CountingFileSystem : public kvarnol::FileSystem {
public:
    // Counts the attempt before passing it on, so a file that fails to open is counted too. The
    // lock allows the counts to be read on one thread while another opens files.
    std::unique_ptr<kvarnol::InputFile> openForReading(const std::string& path) override {
        const std::lock_guard lock(mutex_);
        ++opened_[path];
        return real_.openForReading(path);
    }
    int opened(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        // Looks the path up with find() because operator[] would add an entry and cannot be used
        // in a const method. A path never opened gives 0.
        const auto found = opened_.find(path);
        return found == opened_.end() ? 0 : found->second;
    }

private:
    kvarnol::SystemFileSystem real_;
    // Mutable so that the const opened() can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, int> opened_;
};

// The retry's passes and the comparison read the file as the scan's first
// reading left it: a small file's bytes, a large one still open.
TEST(WindowModelComparison, OpensEachFileOncePerOperation) {
    // One size on each side of the limit between keeping the bytes and keeping the file open: 1000
    // bytes and 3 MiB.
    for (const std::size_t large : {std::size_t{1000}, std::size_t{3} << 20}) {
        SCOPED_TRACE(large);
        TempFolder folder;
        CountingFileSystem files;
        // Declared after the folder and the file system, so the recorder is destroyed first, while
        // both still exist.
        ModelRecorder run(files, ModelRecorder::everyStep);
        const auto original = folder.write("original.bin", filler(large) + "SIM 1");
        const auto tuned = folder.write("tuned.bin", filler(200) + "SIM 2");

        run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
        run.scanPath(Panel::Upper, original);
        // Three passes, the unknown type and then items 3 and 2, must still cost a single opening.
        ASSERT_EQ(run.typeSteps(), (std::vector<int>{3, 2}));
        run.choose(Panel::Lower, Siemens);
        run.scanPath(Panel::Lower, tuned);
        // The same file scanned again is a new operation and has to be read afresh, so it is
        // opened twice in all, and neither comparison adds to that.
        run.scanPath(Panel::Lower, tuned);

        EXPECT_EQ(files.opened(original), 1);
        EXPECT_EQ(files.opened(tuned), 2);
        // The files agree up to offset 200. From there the tuned file's five characters differ
        // from filler, and the original has `large` - 200 bytes more, which gives `large` - 195 in
        // one stretch. For 1000 that is 805 bytes, with sizes of 1005 and 205.
        EXPECT_EQ(run.view().strip.bytesText, "Rozdílné bajty: " + std::to_string(large - 195) +
                                                  ", úseky: 1 (velikosti " +
                                                  std::to_string(large + 5) + " a 205 B)");
    }
}

// Needs real images and is skipped where they are not available. It shows that 53 differing bytes
// still count as one identity, and that the checksums alone then turn the verdict from agreement
// into a warning.
TEST(WindowModelComparison, RealImagesOfOneSoftware) {
    REAL_FIRMWARE_OR_SKIP(original, "me7/8D0907551M-0002.bin");
    REAL_FIRMWARE_OR_SKIP(kfzw, "me7/8D0907551M-0002-16bit-kfzw.bin");
    REAL_FIRMWARE_OR_SKIP(uncorrected, "me7/8D0907551M-0002-map-5120-16bit-kfzw.bin");
    ModelFixture run;
    run.choose(Panel::Upper, Me7);
    run.scanPath(Panel::Upper, original.string());
    run.choose(Panel::Lower, Me7);
    run.scanPath(Panel::Lower, kfzw.string());

    WindowView view = run.view();
    EXPECT_EQ(view.upper.lines, Strings{"240/1/ME7.1/5/6005.01//22/DC2/011200//"});
    for (const auto& rows : view.strip.files) {
        EXPECT_EQ(numbersOf(rows),
                  "HW 0261207143 SW 1037360857 díl 8D0907551M  2.7l V6/5VT verze 0002 ");
        // Only the start of the text is compared, so the number of checksums found in a real image
        // is not fixed here.
        EXPECT_TRUE(rows.checksumsState.starts_with("v pořádku (")) << rows.checksumsState;
    }
    EXPECT_EQ(view.strip.bytesText, "Rozdílné bajty: 53, úseky: 14");
    EXPECT_EQ(view.strip.verdictText, "Identifikace se shodují.");
    EXPECT_EQ(view.strip.verdictTone, kvarnol::Tone::Agreement);
    // at(0) also requires that the line has a mark entry; equal lines get an empty one, not none.
    EXPECT_TRUE(view.upper.marks.at(0).stretches.empty());

    // Only the lower panel is scanned again; the comparison uses what the upper panel already
    // holds.
    run.scanPath(Panel::Lower, uncorrected.string());
    view = run.view();
    EXPECT_TRUE(view.strip.files[1].checksumsState.starts_with("4 z "))
        << view.strip.files[1].checksumsState;
    EXPECT_EQ(view.strip.files[1].checksumsTone, kvarnol::Tone::Warning);
    EXPECT_EQ(view.strip.verdictText,
              "Identifikace se shodují, ale kontrolní součty souboru 2 jsou chybné.");
    EXPECT_EQ(view.strip.verdictTone, kvarnol::Tone::Warning);
}

// Two gearbox images that no type identifies and whose checksums nothing
// checks: they agree, but the verdict cannot read as safe to write.
TEST(WindowModelComparison, RealFilesWhoseChecksumsNothingChecksAreNoAgreement) {
    REAL_FIRMWARE_OR_SKIP(original, "gearbox/GS20-base.bin");
    REAL_FIRMWARE_OR_SKIP(tuned, "gearbox/GS20-mod2.bin");
    ModelFixture run;
    run.act([&](kvarnol::WindowModel& model) {
        // The callback ignores its argument because this test reads only the view left behind once
        // both files are done.
        model.openFiles(original.string(), tuned.string(), [](const auto&) {});
    });

    const WindowView view = run.view();
    for (const auto& rows : view.strip.files) {
        EXPECT_EQ(rows.checksumsState, "nekontrolováno");
        EXPECT_EQ(rows.checksumsTone, kvarnol::Tone::Plain);
    }
    EXPECT_EQ(view.strip.bytesText, "Rozdílné bajty: 2, úseky: 2");
    EXPECT_EQ(view.strip.verdictText,
              "Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny.");
    EXPECT_EQ(view.strip.verdictTone, kvarnol::Tone::Caution);
}

// ---------------------------------------------------------------------------
// The files given when the program starts

struct StartCase {
    const char* name;
    // Without bytes the test passes a path it never wrote, so opening the original fails.
    std::optional<std::string> original; // the file's bytes; none: a missing file
    // Without bytes no second path is passed at all, which is the case of a program started with
    // one file.
    std::optional<std::string> tuned;
    kvarnol::WindowModel::OpenedFiles expected;
    Strings upperLines, lowerLines;
    friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class FilesAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(FilesAtStart, TheTunedFileIsScannedAsTheTypeTheOriginalEndedOnAndCompared) {
    const StartCase& c = GetParam();
    ModelFixture run;
    const auto original =
        c.original ? run.folder.write("original.bin", *c.original) : run.folder.path("missing");
    std::optional<std::string> tuned;
    if (c.tuned)
        tuned = run.folder.write("tuned.bin", *c.tuned);
    // Stays empty until the callback runs, so the ASSERT below also proves that openFiles reported
    // its result.
    std::optional<kvarnol::WindowModel::OpenedFiles> opened;
    run.act([&](kvarnol::WindowModel& model) {
        model.openFiles(original, tuned, [&](const auto& files) { opened = files; });
    });

    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->originalError, c.expected.originalError);
    EXPECT_EQ(opened->tunedScanned, c.expected.tunedScanned);
    EXPECT_FALSE(opened->stopped);
    const WindowView view = run.view();
    EXPECT_EQ(view.upper.lines, c.upperLines);
    EXPECT_EQ(view.lower.lines, c.lowerLines);
    if (c.expected.tunedScanned) {
        // As the type the original ended on; as the lower panel stands when
        // it ended on none. The two files are compared either way.
        if (view.upper.type.index >= 0) {
            EXPECT_EQ(view.lower.type.index, view.upper.type.index);
            EXPECT_EQ(view.lower.type.text, view.upper.type.text);
            // The revision tells whether the model has set the lower drop-down itself: above 0
            // when the original's type was carried over, and still 0 when there was none to carry.
            EXPECT_GT(view.lower.typeRevision, 0u);
        } else {
            EXPECT_EQ(view.lower.typeRevision, 0u);
        }
        EXPECT_EQ(view.lower.path, *tuned);
        EXPECT_FALSE(view.strip.bytesText.empty());
    } else {
        EXPECT_EQ(view.lower.path, "");
    }
}

// The tuned file is searched only as the type the original ended on. "ME7 2" after a Siemens
// original therefore gives no line, and neither does "SIM 2" after an original of no type, though
// both are scanned and compared. A missing original stops the run before the tuned file is
// touched.
INSTANTIATE_TEST_SUITE_P(
    Start, FilesAtStart,
    testing::Values(
        StartCase{"BothIdentified", "SIM 1", "SIM 2", {{}, true, false}, {"SIM 1"}, {"SIM 2"}},
        StartCase{"TunedFileOfAnotherType", "SIM 1", "ME7 2", {{}, true, false}, {"SIM 1"}, {}},
        StartCase{"OriginalAlone", "EDC 1", {}, {{}, false, false}, {"EDC 1"}, {}},
        StartCase{"OriginalOfNoType", "nothing", "SIM 2", {{}, true, false}, {}, {}},
        StartCase{"OriginalMissing", {}, "SIM 2", {"File not found.", false, false}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowModelStart, TheOriginalIsScannedAsNeznamyTypDoes) {
    ModelFixture run;
    const auto original = run.folder.write("original.bin", "MAR 1");
    run.act(
        [&](kvarnol::WindowModel& model) { model.openFiles(original, {}, [](const auto&) {}); });
    EXPECT_EQ(run.view().upper.type.index, Marelli);
    // The drop-down starts on the unknown type, index 4, and the first step up the list, to 3,
    // already yields "MAR 1".
    EXPECT_EQ(run.typeSteps(), std::vector<int>{3});
    EXPECT_TRUE(run.view().upper.buttonEnabled);
}

// ---------------------------------------------------------------------------
// The end of an operation

TEST(WindowModelEnd, HotovoStaysForThePauseBeforePripraven) {
    // Long enough to measure. The check sets only a lower bound on the time between the two texts,
    // so a slow machine cannot make it fail.
    const auto pause = 150ms;
    ModelFixture run({.pauseAfterDone = pause, .progressInterval = {}});
    run.choose(Panel::Lower, Me7);
    run.scan(Panel::Lower, "ME7 1");
    const auto done = run.whenShown("hotovo");
    const auto ready = run.whenShown("připraven");
    ASSERT_TRUE(done && ready);
    EXPECT_GE(*ready - *done, pause);
}

} // namespace
