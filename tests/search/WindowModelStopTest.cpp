// The model's stop, as the window asks for it when it closes: whatever runs
// or waits ends promptly and quietly, and what was still to come is
// dropped. The reliability script runs these under ThreadSanitizer too.

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

using kvarnol::Panel;
using kvarnol::WindowView;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// Stops the model; a whole reading of the files here, or the pause,
// would take minutes.
void stopPromptly(ModelFixture& run) {
    auto stopped = std::async(std::launch::async, [&] { run.model().stop(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
}

bool shown(const ModelFixture& run, const std::string& status) {
    const Strings texts = run.statusTexts();
    return std::ranges::find(texts, status) != texts.end();
}

TEST(WindowModelStop, EndsTheScanOfAHugeFileAtItsNextBlock) {
    ModelFixture run({.pauseAfterDone = {}, .progressInterval = 1ms});
    run.choose(Panel::Upper, kvarnol::unknownTypeIndex);
    const auto path = run.folder.path("huge.bin");
    std::ofstream(path, std::ios::binary).close();
    std::filesystem::resize_file(path, std::uintmax_t{1} << 40); // 1 TiB of holes

    run.model().scan(Panel::Upper, path);
    run.waitFor([](const WindowView& view) {
        return view.status.starts_with("prohledávám soubor: ") &&
               view.status != "prohledávám soubor: 1";
    });
    stopPromptly(run);

    // Nothing more is shown: no message, no error, no "hotovo".
    EXPECT_TRUE(run.messages().empty());
    EXPECT_TRUE(run.errors().empty());
    EXPECT_TRUE(run.typeSteps().empty());
    EXPECT_TRUE(run.view().status.starts_with("prohledávám soubor: "));
}

TEST(WindowModelStop, EndsAnOperationWhoseMessageBoxWaits) {
    ModelFixture run;
    run.closeBoxes(false);
    run.choose(Panel::Lower, Edc);
    run.model().scan(Panel::Lower, run.folder.write("ecu.bin", filler(100)));
    run.waitFor([](const WindowView& view) { return view.notice.has_value(); });
    stopPromptly(run);

    EXPECT_EQ(run.messages().size(), 1u);
    EXPECT_FALSE(shown(run, "hotovo"));
}

// The pause after "hotovo" ends at the stop, "připraven" never comes, and a
// scan the user asked for meanwhile never starts.
TEST(WindowModelStop, EndsThePauseAfterHotovoAndDropsWhatWasToCome) {
    ModelFixture run({.pauseAfterDone = std::chrono::hours(1), .progressInterval = {}});
    run.choose(Panel::Lower, Me7);
    run.model().scan(Panel::Lower, run.folder.write("ecu.bin", "ME7 1"));
    const auto next = run.folder.write("next.bin", "ME7 2");
    run.model().scan(Panel::Lower, next);
    run.waitFor([](const WindowView& view) { return view.status == "hotovo"; });
    stopPromptly(run);

    EXPECT_FALSE(shown(run, "připraven"));
    EXPECT_NE(run.view().lower.path, next);
    EXPECT_EQ(run.view().lower.lines, Strings{"ME7 1"});
}

} // namespace
