/*
 * Runs the kvarnol-id program on small files in a temporary folder and checks its standard output,
 * standard error and exit status. The files are mostly zero bytes with markers at known places, so
 * the expected text and 1-based position follow from how the bytes were laid out. Most tests go
 * through the fixture's run or runJson, which start the program inside that folder, so plain file
 * names can be given and expected back. Across the tests, status 0 means that each file was
 * identified, 1 that one was not, and 2 that something failed or the command line was wrong.
 */
#include "PosixOnly.h"
#include "TempFolder.h"
#include "ToolFixtures.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::ordered_json;

struct TypeCase {
    std::string option; // value of --type
    std::string marker; // the profile's three marker bytes
    // Counts from 1: the marker begins backOffset - 1 bytes after the window's start, so 30 puts
    // it 29 bytes in.
    int backOffset;
    // Length of the whole window in bytes, counted from its start and with the marker inside it.
    int idLength;
    std::string itemText;
};

// Tests below pick entries by index, 0 for EDC, 1 for ME7 and 2 for Siemens, and some expect that
// type's texts, so a new type belongs at the end.
const std::vector<TypeCase> typeCases{
    {"edc", "EDC", 30, 100, "Bosch EDCxxx"},
    {"me7", "ME7", 10, 80, "Bosch Motronic ME7.xx"},
    {"siemens", "SIM", 44, 80, "Siemens"},
    {"marelli", "MAR", 25, 60, "Magnetti Marelli"},
};

// GoogleTest finds this function through the namespace of TypeCase and uses it to print the
// parameter when a test fails; it has to stay in the same namespace as the type.
void PrintTo(const TypeCase& type, std::ostream* out) {
    *out << "--type " << type.option;
}

struct Fixture {
    std::string bytes;
    std::int64_t position; // 1-based, of the marker's first byte
    std::string identification;
};

// One marker among zero bytes (which give no character), with a table
// character on either side of each end of its window: "A" and "Z" are its
// first and last bytes, the "X"s lie just outside.
Fixture fileWithMarker(const TypeCase& type) {
    // For EDC the window starts at offset 10, the marker lies at 10 + 30 - 1 = 39, and the window
    // ends before 10 + 100 = 110. The file is ten bytes longer than that, 120 in all, and the
    // reported position is 40.
    const std::size_t windowStart = 10;
    const std::size_t markerAt = windowStart + static_cast<std::size_t>(type.backOffset) - 1;
    const std::size_t windowEnd = windowStart + static_cast<std::size_t>(type.idLength);
    std::string bytes(windowEnd + 10, '\0');
    // A window that starts one byte early or ends one byte late would bring an X into the
    // identification; one that is too short would lose the A or the Z.
    bytes[windowStart - 1] = 'X';
    bytes[windowStart] = 'A';
    bytes.replace(markerAt, 3, type.marker);
    bytes[windowEnd - 1] = 'Z';
    bytes[windowEnd] = 'X';
    return {bytes, static_cast<std::int64_t>(markerAt) + 1, "A" + type.marker + "Z"};
}

// The keys come in the order they were printed, because ordered_json keeps it. Comparing them with
// a list therefore checks their order as well as their names.
std::vector<std::string> keysOf(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// A readable file gives all of these keys even when nothing was found in it; a file that failed
// gives only the two of errorKeys.
const std::vector<std::string> reportKeys{"file",      "type",    "type_id",  "identifications",
                                          "positions", "numbers", "checksums"};
const std::vector<std::string> errorKeys{"file", "error"};

class KvarnolId : public testing::Test {
protected:
    // Working inside the temporary folder keeps its changing path out of both the arguments and
    // the expected output.
    ProgramRun run(const std::vector<std::string>& arguments) const {
        return runKvarnolId(arguments, {.workingFolder = folder.path()});
    }
    // The single JSON object of a run on one file.
    ordered_json runJson(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "--json");
        const ProgramRun result = run(arguments);
        const auto objects = jsonLines(result.out);
        // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is only
        // recorded here. The empty case then returns a null value instead of calling front() on an
        // empty list.
        EXPECT_EQ(objects.size(), 1u) << result.out << result.err;
        return objects.empty() ? ordered_json() : objects.front();
    }

    TempFolder folder;
};

class KvarnolIdType : public KvarnolId, public testing::WithParamInterface<TypeCase> {};

TEST_P(KvarnolIdType, FindsTheWindowBehindItsMarkerWhenChosenAndInAuto) {
    const TypeCase& type = GetParam();
    const Fixture fixture = fileWithMarker(type);
    folder.write("unit.bin", fixture.bytes);

    // auto reaches this type after the types tried before it found nothing.
    // The name in any letter case.
    std::string capitals = type.option;
    // The character goes through unsigned char because toupper is undefined for negative values
    // other than EOF.
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The three choices must give the same report: type_id is the lower-case option name even when
    // the type was typed in capitals or reached by auto.
    for (const std::string& choice : {type.option, capitals, std::string("Auto")}) {
        SCOPED_TRACE("--type " + choice);
        const ProgramRun result = run({"--json", "--type", choice, "unit.bin"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const auto objects = jsonLines(result.out);
        ASSERT_EQ(objects.size(), 1u);
        const ordered_json& report = objects.front();
        EXPECT_EQ(keysOf(report), reportKeys);
        EXPECT_EQ(report["file"], "unit.bin");
        EXPECT_EQ(report["type"], type.itemText);
        EXPECT_EQ(report["type_id"], type.option);
        EXPECT_EQ(report["identifications"], ordered_json::array({fixture.identification}));
        EXPECT_EQ(report["positions"], ordered_json::array({fixture.position}));
    }
}

// The option becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores; an option with a dash would need another name here.
INSTANTIATE_TEST_SUITE_P(EachType, KvarnolIdType, testing::ValuesIn(typeCases),
                         [](const auto& info) { return info.param.option; });

TEST_F(KvarnolId, AutoStopsAtTheFirstTypeThatYieldsInRetryOrder) {
    // An EDC marker first in the file, a Marelli marker later: Marelli is tried first.
    folder.write("both.bin", fileWithMarkersAt(400, {{100, "EDC"}, {300, "MAR"}}));
    const ordered_json report = runJson({"both.bin"});
    EXPECT_EQ(report["type"], "Magnetti Marelli");
    EXPECT_EQ(report["positions"], ordered_json::array({301}));
    // The EDC marker can be found when asked for, so auto's answer above comes from the order of
    // the types and not from an EDC marker that could not be read.
    EXPECT_EQ(runJson({"--type", "edc", "both.bin"})["positions"], ordered_json::array({101}));
}

TEST_F(KvarnolId, RepeatingTypesReportEveryMatchInFileOrderAndEdcOnlyTheFirst) {
    // Offsets 100 and 300 in the file are positions 101 and 301 in the report.
    folder.write("two-me7.bin", fileWithMarkersAt(400, {{100, "ME7"}, {300, "ME7"}}));
    folder.write("two-edc.bin", fileWithMarkersAt(400, {{100, "EDC"}, {300, "EDC"}}));
    EXPECT_EQ(runJson({"--type", "me7", "two-me7.bin"})["positions"],
              ordered_json::array({101, 301}));
    EXPECT_EQ(runJson({"--type", "edc", "two-edc.bin"})["positions"], ordered_json::array({101}));
}

TEST_F(KvarnolId, ChosenTypeWithoutItsMarkerYieldsNothing) {
    folder.write("me7.bin", fileWithMarker(typeCases[1]).bytes);
    // The file does hold an ME7 marker. A chosen type does not fall back to the others, and the
    // report keeps its full set of keys, with null for the type and empty arrays for the findings.
    const ordered_json report = runJson({"--type", "edc", "me7.bin"});
    EXPECT_EQ(keysOf(report), reportKeys);
    EXPECT_TRUE(report["type"].is_null());
    EXPECT_TRUE(report["type_id"].is_null());
    EXPECT_EQ(report["identifications"], ordered_json::array());
    EXPECT_EQ(report["positions"], ordered_json::array());
}

TEST_F(KvarnolId, PlainOutputNamesFileTypeAndEachIdentificationWithItsPosition) {
    folder.write("edc.bin", fileWithMarker(typeCases[0]).bytes);
    folder.write("empty.bin", "");
    // The missing file stands in the middle to show that the one after it is still done. Its
    // message goes to standard error, and its status 2 outweighs the 1 that the unidentified empty
    // file would give.
    const ProgramRun result = run({"edc.bin", "missing.bin", "empty.bin"});
    // The window starts at byte 11, so the marker at byte 11 + 29.
    EXPECT_EQ(result.out, "edc.bin: Bosch EDCxxx\n"
                          "  @40  AEDCZ\n"
                          "empty.bin: no identification found\n");
    EXPECT_EQ(result.err, "missing.bin: error: File not found\n");
    EXPECT_EQ(result.exitStatus, 2);
}

TEST_F(KvarnolId, FailedFilesGiveErrorObjectsAndTheNextFileIsStillDone) {
    folder.write("edc.bin", fileWithMarker(typeCases[0]).bytes);
    std::filesystem::create_directory(folder.path() / "folder");
    const ProgramRun result =
        run({"--json", "missing.bin", "folder", "no-such-folder/x.bin", "edc.bin"});
    EXPECT_EQ(result.exitStatus, 2);
    const auto objects = jsonLines(result.out);
    // The indexing below relies on this count, so the test stops here if it is wrong. With --json
    // the errors are on standard output too, in the order of the arguments.
    ASSERT_EQ(objects.size(), 4u);
    // A missing file and a file in a missing folder have different messages, and a folder is
    // refused unless -r is given.
    const std::vector<std::pair<std::string, std::string>> expectedErrors{
        {"missing.bin", "File not found"},
        {"folder", "is a folder (use -r to walk it)"},
        {"no-such-folder/x.bin", "Invalid filename"},
    };
    for (std::size_t i = 0; i < expectedErrors.size(); ++i) {
        EXPECT_EQ(keysOf(objects[i]), errorKeys);
        EXPECT_EQ(objects[i]["file"], expectedErrors[i].first);
        EXPECT_EQ(objects[i]["error"], expectedErrors[i].second);
    }
    EXPECT_EQ(objects[3]["type"], "Bosch EDCxxx");
}

TEST_F(KvarnolId, ExitStatusTellsWhetherEveryFileWasIdentified) {
    folder.write("found.bin", fileWithMarker(typeCases[0]).bytes);
    folder.write("nothing.bin", std::string(100, '\0'));
    // The worst file decides, wherever it stands: one unidentified file makes the status 1, and
    // one unreadable file makes it 2 even beside an unidentified one.
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"found.bin"}, 0},
        {{"found.bin", "found.bin"}, 0},
        {{"found.bin", "nothing.bin"}, 1},
        {{"nothing.bin"}, 1},
        {{"found.bin", "missing.bin"}, 2},
        {{"missing.bin", "nothing.bin"}, 2},
    };
    for (const auto& [files, status] : cases) {
        for (const bool json : {false, true}) {
            std::vector<std::string> arguments = files;
            if (json)
                arguments.insert(arguments.begin(), "--json");
            SCOPED_TRACE(testing::PrintToString(arguments));
            EXPECT_EQ(run(arguments).exitStatus, status);
        }
    }
}

// One line that says what is wrong, and where to read more.
TEST_F(KvarnolId, UsageErrorsExitWith2AndScanNothing) {
    // Both files exist and would be identified if scanned, so the empty output below shows that
    // nothing was. It also means that -dash.bin is refused as an unknown option and not as a
    // missing file.
    folder.write("found.bin", fileWithMarker(typeCases[0]).bytes);
    folder.write("-dash.bin", fileWithMarker(typeCases[0]).bytes);
    const std::string seeHelp = " (see kvarnol-id --help)\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, "kvarnol-id: no FILE given" + seeHelp},
        {{"--json"}, "kvarnol-id: no FILE given" + seeHelp},
        {{"--type", "bosch", "found.bin"},
         "kvarnol-id: --type: bosch not in {edc,me7,siemens,marelli,auto}" + seeHelp},
        {{"--type"}, "kvarnol-id: --type needs a value" + seeHelp},
        {{"found.bin", "--context"}, "kvarnol-id: --context needs a value" + seeHelp},
        {{"--verbose", "found.bin"},
         "kvarnol-id: The following argument was not expected: --verbose" + seeHelp},
        {{"-dash.bin"}, "kvarnol-id: The following argument was not expected: -dash.bin" + seeHelp},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, message);
    }
}

// Written for a person: no parser's notation, lines that fit a terminal.
TEST_F(KvarnolId, HelpExplainsOptionsOutputAndExitStatus) {
    const ProgramRun result = run({"--help"});
    EXPECT_EQ(result.exitStatus, 0);
    // The last topic includes its line break, so the usage line for --compare must end right after
    // --ranges.
    for (const char* topic : {"--type", "--json", "marelli", "auto", "Exit status", "\"--\"",
                              "--compare [--type TYPE] [--json] [--checksums] [--ranges]\n"})
        EXPECT_NE(result.out.find(topic), std::string::npos) << topic;
    for (const char* notation : {"Excludes:", "Needs:", " x 2", "=auto", ":{", ":INT"})
        EXPECT_EQ(result.out.find(notation), std::string::npos) << notation;
    std::istringstream lines(result.out);
    // The limit counts bytes, so a character outside ASCII takes up more than one of the 80.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(KvarnolId, FileNameWithALeadingDashWorksAfterDoubleDash) {
    const Fixture fixture = fileWithMarker(typeCases[2]);
    folder.write("-dash.bin", fixture.bytes);
    // The double dash ends the options and is not taken as a file itself: there is one report, and
    // its name keeps the leading dash.
    const ProgramRun result = run({"--json", "--", "-dash.bin"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects.front()["file"], "-dash.bin");
    EXPECT_EQ(objects.front()["identifications"], ordered_json::array({fixture.identification}));
}

TEST_F(KvarnolId, NonUtf8FileNameIsReplacedInJsonNotFatal) {
    SKIP_UNLESS_POSIX("a file name that is no UTF-8 (Windows' names are UTF-16)");
    // A hex escape runs on as long as hex digits follow; the "t" and the "." end these two.
    const std::string latin1Name = "\xE9t\xE9.bin"; // "été" in Latin-1, invalid UTF-8
    folder.write(latin1Name, fileWithMarker(typeCases[0]).bytes);
    const ProgramRun result = run({"--json", latin1Name, "missing-\xFF.bin"});
    // The status comes from the second file, which does not exist. The first is read and
    // identified under its real name, and only the printed name has each invalid byte replaced by
    // U+FFFD.
    EXPECT_EQ(result.exitStatus, 2) << result.err;
    const auto objects = jsonLines(result.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["file"], "\uFFFDt\uFFFD.bin");
    EXPECT_EQ(objects[0]["type"], "Bosch EDCxxx");
    EXPECT_EQ(objects[1]["file"], "missing-\uFFFD.bin");
    EXPECT_EQ(objects[1]["error"], "File not found");
}

TEST_F(KvarnolId, VersionIsTheProjects) {
    const ProgramRun result = run({"--version"});
    EXPECT_EQ(result.exitStatus, 0);
    // The literals are joined by the compiler, so KVARNOL_VERSION has to expand to a string
    // literal.
    EXPECT_EQ(result.out, "kvarnol-id " KVARNOL_VERSION "\n");
}

// Output that is lost is a failure, told on standard error.
TEST_F(KvarnolId, OutputThatCannotBeWrittenEndsWithStatusTwo) {
    SKIP_UNLESS_POSIX("/dev/full");
    folder.write("edc.bin", fileWithMarker(typeCases[0]).bytes);
    for (const char* format : {"--json", "--csv", "--all"}) {
        // Writing to /dev/full fails with "no space left". The shell takes the first argument
        // after its script as $0, here the program's path, and the rest as "$@". exec replaces the
        // shell, so the status is the program's own, and only standard output is redirected, which
        // leaves the message on standard error to be read.
        const ProgramRun result = runProgram(
            {"/bin/sh", "-c", "exec \"$0\" \"$@\" > /dev/full", kvarnolIdPath(), format, "edc.bin"},
            {.workingFolder = folder.path()});
        EXPECT_EQ(result.exitStatus, 2) << format;
        EXPECT_EQ(result.err,
                  "kvarnol-id: error: cannot write the output: No space left on device\n")
            << format;
    }
}

// A name that would clear the screen: escaped on a terminal as ls shows it,
// as JSON escapes it in JSON, and kept as it is in CSV and in a pipe.
TEST_F(KvarnolId, ControlCharactersInNamesAreEscapedOnATerminal) {
    SKIP_UNLESS_POSIX("control characters in a file name, and a terminal of its own");
    const std::string name = "a\033[2Jb.bin";
    folder.write(name, fileWithMarker(typeCases[1]).bytes);

    // script(1) runs the command on a terminal of its own; the glob spares
    // the shell the name.
    const ProgramRun onTerminal = runProgram(
        {"/usr/bin/script", "-qec", "'" + kvarnolIdPath() + "' --type me7 ./a*", "/dev/null"},
        {.workingFolder = folder.path()});
    // The doubled backslash stands for one in the output: the escape character is spelled out as
    // \033 inside $'...', between the quoted parts of the name. The "./" comes from the glob.
    EXPECT_NE(onTerminal.out.find("'./a'$'\\033''[2Jb.bin': Bosch Motronic ME7.xx"),
              std::string::npos)
        << onTerminal.out;
    EXPECT_EQ(onTerminal.out.find('\033'), std::string::npos) << "an escape reached the terminal";

    EXPECT_EQ(run({"--type", "me7", name}).out.substr(0, name.size()), name);
    // The name begins a line after an earlier one and has no quotes around it, as an escape
    // character does not call for any in CSV.
    EXPECT_NE(run({"--csv", "--type", "me7", name}).out.find("\n" + name + ","), std::string::npos);
    const auto json = run({"--json", "--type", "me7", name}).out;
    EXPECT_NE(json.find(R"("file":"a\u001b[2Jb.bin")"), std::string::npos) << json;
}

} // namespace
