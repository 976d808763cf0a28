// kvarnol-id never opens the file it reads for writing, and never changes
// it: the kernel's trace of its opens and an inotify watch say so, and a
// file it may not write scans like any other.

#include "FileSnapshot.h"
#include "Fixtures.h"
#include "KernelWatch.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// The 30 filler bytes put the first marker at 0-based offset 30, which is the 1-based position 31
// that expectedOutput asks for, so the two constants change together.
const std::string ecuBytes = filler(30) + "ME7.5 0261S" + filler(100) + "ME7 2" + filler(90);
const std::string expectedOutput = "@31  ME7.5 0261S";

// The quotes make the whole argument match as the trace prints it, so a longer path that merely
// contains this one is not taken. A log that cannot be opened gives no lines.
std::vector<std::string> linesNaming(const std::string& logFile, const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);)
        if (line.find('"' + path + '"') != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A creat or truncate line names none of these flags and gets false here; the caller's separate
// demand for O_RDONLY is what rejects it.
bool opensForWriting(const std::string& traceLine) {
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND"})
        if (traceLine.find(flag) != std::string::npos)
            return true;
    return false;
}

TEST(NoHarm, KvarnolIdOpensTheFileForReadingOnlyInEveryMode) {
    if (!std::filesystem::exists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    TempFolder folder;
    const auto path = folder.write("ecu.bin", ecuBytes);
    const auto log = folder.path("trace.log");

    for (const char* type : {"me7", "auto"}) {
        // -f follows child processes, and -o puts the trace in a file that each run writes anew,
        // so the lines read below belong to this mode alone.
        const auto run = runProgram({"/usr/bin/strace", "-f", "-qq", "-e",
                                     "trace=open,openat,openat2,creat,truncate", "-o", log,
                                     kvarnolIdPath(), "--type", type, path});
        ASSERT_TRUE(run.finished);
        if (run.exitStatus != 0 && linesNaming(log, path).empty())
            GTEST_SKIP() << "tracing is not permitted here: " << run.err;
        EXPECT_NE(run.out.find(expectedOutput), std::string::npos) << run.out << run.err;

        const auto opens = linesNaming(log, path);
        // An empty list would skip the loop below, and the test would pass having proved nothing.
        EXPECT_FALSE(opens.empty()) << "the trace shows no open of the file";
        for (const auto& open : opens) {
            EXPECT_NE(open.find("O_RDONLY"), std::string::npos) << open;
            EXPECT_FALSE(opensForWriting(open)) << open;
        }
    }
}

TEST(NoHarm, KvarnolIdLeavesNoTraceTheKernelCouldSee) {
    TempFolder folder;
    const auto path = folder.write("ecu.bin", ecuBytes);
    // Taking a snapshot opens the file too, so this one comes before the watch exists and the last
    // one after its events are read; otherwise the test itself could satisfy anyOpen.
    const auto before = FileSnapshot::of(path);
    FileWatch watch(path);
    // A watch that failed yields no events, which anyChange would report as no change.
    ASSERT_TRUE(watch.watching());

    for (const char* type : {"me7", "auto"}) {
        const auto run = runKvarnolId({"--type", type, path});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out.find(expectedOutput), std::string::npos) << run.out;
    }
    const auto events = watch.events();
    EXPECT_TRUE(FileWatch::anyOpen(events)) << "the watch saw the file opened";
    EXPECT_FALSE(FileWatch::anyChange(events)) << "opened for writing, written or touched";
    EXPECT_TRUE(FileSnapshot::of(path) == before);
}

// Root may write anything; nobody may not write a file of root's with the
// mode 0444, so opening it for writing would fail there.
TEST(NoHarm, AWriteProtectedFileScansNormally) {
    // The folder's mode 0755 lets a user other than its owner reach the file inside it.
    TempFolder folder;
    ::chmod(folder.path("").c_str(), 0755);
    const auto path = folder.write("original.bin", ecuBytes);
    ::chmod(path.c_str(), 0444);
    const auto before = FileSnapshot::of(path);

    RunOptions asNobody;
    asNobody.asNobody = true;
    const auto run = runKvarnolId({"--type", "me7", path}, asNobody);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find(expectedOutput), std::string::npos) << run.out;
    EXPECT_TRUE(FileSnapshot::of(path) == before);
}

TEST(NoHarm, AFileOnAReadOnlyMountScansNormally) {
    TempFolder folder;
    const auto path = folder.write("original.bin", ecuBytes);
    // The view shows the same file under a second path, so snapshots through the writable path
    // cover it. Declared after folder, it is destroyed first and detaches its mount before
    // folder's destructor runs.
    const ReadOnlyView view(folder.path(""));
    if (!view.mounted())
        GTEST_SKIP() << "no right to mount a read-only view here";
    const auto before = FileSnapshot::of(path);

    const auto run = runKvarnolId({"--type", "auto", view.path("original.bin")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find(expectedOutput), std::string::npos) << run.out;
    EXPECT_TRUE(FileSnapshot::of(path) == before);
}

} // namespace
