// Every kind of bad input, once through the window's model and once through
// kvarnol-id: the right result or error message, no crash, no hang, and
// the file exactly as it was.

#include "FileSnapshot.h"
#include "ModelFixture.h"
#include "ToolRunner.h"
#include "engine/IoError.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using kvarnol::Panel;

namespace {

using Found = std::vector<std::pair<std::int64_t, std::string>>; // 1-based position, text

constexpr std::int64_t fourGiB = std::int64_t{1} << 32;
constexpr auto rowTimeLimit = std::chrono::seconds(30);

// Where a row's input lives, and how the file layer is to fail for the core.
struct Input {
    std::string path;
    std::string toolArgument; // as given to kvarnol-id, in `folder`
    bool compareBytes = true; // off for the sparse file of over 4 GiB
};

struct Row {
    const char* name;
    int type; // profile row: 0 EDC, 1 ME7
    std::function<Input(ModelFixture&)> make;
    std::string error = {}; // the error box's message without its full stop; "" for none
    Found found = {};
    bool throughTool = true; // false where only the file layer can put the fault in
    bool toolAsNobody = false;
    std::optional<std::string> toolError = {}; // where kvarnol-id says more than the window
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }
};

// What an input gave: the error's message, and each identification found
// with the position of its marker where that is told (kvarnol-id tells it,
// the window does not).
struct Outcome {
    std::string error;
    std::vector<std::string> lines;
    std::vector<std::int64_t> positions;
    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
        out << "error \"" << outcome.error << "\", found";
        for (const auto& line : outcome.lines)
            out << " \"" << line << "\"";
        for (const auto position : outcome.positions)
            out << " @" << position;
        return out;
    }
};

Outcome outcomeOf(const std::string& error, const Found& found, bool withPositions) {
    Outcome outcome{error, {}, {}};
    for (const auto& [position, text] : found) {
        outcome.lines.push_back(text);
        if (withPositions)
            outcome.positions.push_back(position);
    }
    return outcome;
}

// The lower panel's operation with the row's type chosen: the error box's
// text and the result box. A hang fails the row rather than holding up the
// whole suite.
Outcome scanWithCore(ModelFixture& run, const Row& row, const std::string& path) {
    run.choose(Panel::Lower, row.type);
    auto scan = std::async(std::launch::async, [&] { run.scanPath(Panel::Lower, path); });
    if (scan.wait_for(rowTimeLimit) != std::future_status::ready) {
        std::fprintf(stderr, "%s: the core's scan did not end within the limit\n", row.name);
        std::_Exit(1); // the hanging thread cannot be stopped
    }
    const auto errors = run.errors();
    return {errors.empty() ? "" : errors.back(), run.view().lower.lines, {}};
}

Outcome scanWithTool(const Row& row, const Input& input, const std::string& folder) {
    const char* type = row.type == Edc ? "edc" : "me7";
    const auto run = runKvarnolId({"--type", type, "--json", "--", input.toolArgument},
                                  {rowTimeLimit, row.toolAsNobody, folder});
    EXPECT_TRUE(run.finished) << "kvarnol-id did not end within the limit";
    EXPECT_LT(run.exitStatus, 3) << run.err;
    const auto report = nlohmann::json::parse(run.out, nullptr, false);
    if (report.is_discarded())
        return {"unreadable output: " + run.out + run.err, {}, {}};
    if (report.contains("error"))
        return {report["error"], {}, {}};
    Found found;
    for (std::size_t i = 0; i < report["identifications"].size(); ++i)
        found.emplace_back(report["positions"][i], report["identifications"][i]);
    return outcomeOf("", found, true);
}

class BadInput : public testing::TestWithParam<Row> {};

TEST_P(BadInput, GivesTheRightAnswerQuicklyAndLeavesTheFileAsItWas) {
    const Row& row = GetParam();
    // The sparse file's progress is shown as the window shows it, not each.
    ModelFixture run({.pauseAfterDone = {}, .progressInterval = std::chrono::milliseconds(16)});
    const Input input = row.make(run);
    const auto before = FileSnapshot::of(input.path, input.compareBytes);

    const std::string errorBox = row.error.empty() ? "" : row.error + ".";
    EXPECT_EQ(scanWithCore(run, row, input.path), outcomeOf(errorBox, row.found, false))
        << "window's model";
    if (row.throughTool) {
        const Outcome toolExpected = outcomeOf(row.toolError.value_or(row.error), row.found, true);
        EXPECT_EQ(scanWithTool(row, input, run.folder.path("")), toolExpected) << "kvarnol-id";
    }

    EXPECT_TRUE(FileSnapshot::of(input.path, input.compareBytes) == before)
        << "the input was changed, created or removed";
}

// --- the inputs --------------------------------------------------------------

Input inFolder(ModelFixture& run, const std::string& name) {
    return {run.folder.path(name), name};
}

Input file(ModelFixture& run, const std::string& name, const std::string& bytes) {
    run.folder.write(name, bytes);
    return inFolder(run, name);
}

Input absolute(const std::string& path) {
    return {path, path};
}

const std::string edcFile = filler(40) + "EDC17 CZ" + filler(100);
const Found edcFound{{41, "EDC17 CZ"}};

Input namedPipe(ModelFixture& run) {
    const auto input = inFolder(run, "pipe.bin");
    ::mkfifo(input.path.c_str(), 0644);
    return input;
}

// Root may read anything: the tool runs as nobody, in a folder it may enter,
// and the core is refused by its file layer.
Input unreadable(ModelFixture& run) {
    const auto input = file(run, "locked.bin", edcFile);
    ::chmod(input.path.c_str(), 0);
    ::chmod(run.folder.path("").c_str(), 0755);
    run.files.openError = EACCES;
    return input;
}

Input withOpenError(ModelFixture& run, int error) {
    run.files.openError = error;
    return file(run, "ecu.bin", edcFile);
}

Input withReadError(ModelFixture& run, int error) {
    run.files.readError = error;
    run.files.readErrorFrom = 0;
    return file(run, "ecu.bin", edcFile);
}

// The scan's first read sees the whole file; by the extraction's it has
// been cut short, in the middle of the window.
Input shrinksBeforeTheExtraction(ModelFixture& run) {
    const auto input = file(run, "ecu.bin", edcFile);
    run.files.shrinkTo = 60;
    return input;
}

// Holes everywhere but one marker past the 4 GiB mark.
Input sparseOver4GiB(ModelFixture& run) {
    const auto input = inFolder(run, "sparse.bin");
    const int descriptor = ::open(input.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string marker = "ME7 SPARSE";
    const bool made = ::ftruncate(descriptor, fourGiB + 8192) == 0 &&
                      ::pwrite(descriptor, marker.data(), marker.size(), fourGiB + 1000) ==
                          static_cast<ssize_t>(marker.size());
    ::close(descriptor);
    EXPECT_TRUE(made);
    return {input.path, input.toolArgument, false};
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, BadInput,
    testing::Values(
        Row{"MissingFile", Edc, [](auto& run) { return inFolder(run, "missing.bin"); },
            "File not found"},
        Row{"MissingFolderInThePath", Edc,
            [](auto& run) { return inFolder(run, "missing/ecu.bin"); }, "Invalid filename"},
        Row{"Folder",
            Edc,
            [](auto& run) { return inFolder(run, "."); },
            "File access denied",
            {},
            true,
            false,
            "is a folder (use -r to walk it)"},
        Row{"NamedPipe",
            Edc,
            namedPipe,
            "File access denied",
            {},
            true,
            false,
            "Not a regular file"},
        Row{"DevZero",
            Edc,
            [](auto&) { return absolute("/dev/zero"); },
            "File access denied",
            {},
            true,
            false,
            "Not a regular file"},
        Row{"DevNull",
            Edc,
            [](auto&) { return absolute("/dev/null"); },
            "File access denied",
            {},
            true,
            false,
            "Not a regular file"},
        Row{"NoReadPermission", Edc, unreadable, "File access denied", {}, true, true},
        Row{"OpenFailsWithAnotherError",
            Edc,
            [](auto& run) { return withOpenError(run, EIO); },
            "I/O error 5",
            {},
            false},
        Row{"ReadFailsWithAnotherError",
            Edc,
            [](auto& run) { return withReadError(run, EIO); },
            "I/O error 5",
            {},
            false},
        Row{"EmptyFile", Edc, [](auto& run) { return file(run, "empty.bin", ""); }},
        Row{"OneByte", Edc, [](auto& run) { return file(run, "one.bin", "E"); }},
        Row{"TwoBytes", Edc, [](auto& run) { return file(run, "two.bin", "ED"); }},
        Row{"MarkerCutOffByTheEnd", Me7,
            [](auto& run) {
                return file(run, "cut.bin", filler(20) + "ME7 A" + filler(100) + "ME");
            },
            "", Found{{21, "ME7 A"}}},
        Row{"SparseOver4GiBWithMarkerBeyond", Me7, sparseOver4GiB, "",
            Found{{fourGiB + 1001, "ME7 SPARSE"}}},
        Row{"ShrinksBetweenScanAndExtraction",
            Edc,
            shrinksBeforeTheExtraction,
            "Read beyond end of file",
            {},
            false},
        Row{"CzechLettersInTheName", Edc,
            [](auto& run) { return file(run, "řídicí jednotka č.1.BIN", edcFile); }, "", edcFound},
        Row{"BlanksInTheName", Edc,
            [](auto& run) { return file(run, " ecu file 2.bin ", edcFile); }, "", edcFound},
        Row{"LeadingDashInTheName", Edc, [](auto& run) { return file(run, "-x.bin", edcFile); }, "",
            edcFound},
        Row{"NameNotValidUtf8", Edc,
            [](auto& run) { return file(run, "ecu\xff\xfe\xc3.bin", edcFile); }, "", edcFound}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
