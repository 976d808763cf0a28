// The window's operation on a thread of its own, as the window runs it: the
// events it tells, read on another thread, and a stop request. The
// reliability script runs these under ThreadSanitizer too.

#include "BackgroundOperation.h"
#include "ScanFixture.h"

#include "Scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

using kvarnol::Panel;
using Strings = std::vector<std::string>;

namespace {

// Runs the upper panel's scan of `path` in the background and waits for
// it; what it threw, if anything.
std::exception_ptr scanInTheBackground(ScanFixture& run, const std::string& path,
                                       kvarnol::BackgroundOperation& operation) {
    std::promise<std::exception_ptr> ended;
    operation.start(
        [&] { kvarnol::OpenAndScan(run.state, run.window, run.files, &operation.stopFlag())
                  .run(Panel::Upper, path); },
        [&](std::exception_ptr failure) { ended.set_value(failure); });
    const std::exception_ptr failure = ended.get_future().get();
    operation.wait();
    return failure;
}

TEST(BackgroundOperation, TellsWhatTheSameOperationTellsOnTheWindowsThread) {
    const std::string bytes = "MAR 1" + filler(3000) + "0261207436 SIM 2";
    ScanFixture here;
    here.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    here.scan(Panel::Upper, bytes);

    ScanFixture away;
    away.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    kvarnol::BackgroundOperation operation;
    const auto path = away.folder.write("ecu.bin", bytes);
    EXPECT_FALSE(scanInTheBackground(away, path, operation));

    Strings expected = here.window.events();
    expected.front() = "started Upper " + path;
    EXPECT_EQ(away.window.events(), expected);
    EXPECT_EQ(away.state.upperFindings.lines, here.state.upperFindings.lines);
    // Its state is the window's again once it has ended.
    EXPECT_EQ(away.state.upperChoice.index, 3);
}

TEST(BackgroundOperation, AStopEndsTheScanOfAHugeFileAtItsNextBlock) {
    ScanFixture run;
    run.window.recordProgress = false;
    run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    const auto path = run.folder.path("huge.bin");
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, std::uintmax_t{1} << 40); // 1 TiB of holes

    kvarnol::BackgroundOperation operation;
    std::promise<std::exception_ptr> ended;
    operation.start(
        [&] { kvarnol::OpenAndScan(run.state, run.window, run.files, &operation.stopFlag())
                  .run(Panel::Upper, path); },
        [&](std::exception_ptr failure) { ended.set_value(failure); });
    while (run.window.progressTexts() < 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    operation.requestStop();
    auto endedLater = ended.get_future();
    // A whole reading takes minutes.
    ASSERT_EQ(endedLater.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const std::exception_ptr failure = endedLater.get();
    operation.wait();
    EXPECT_THROW(std::rethrow_exception(failure), kvarnol::ScanStopped);
    EXPECT_TRUE(run.window.messages().empty());
    EXPECT_EQ(run.window.status(), "");
}

} // namespace
