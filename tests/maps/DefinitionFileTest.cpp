#include "FailingFileSystem.h"
#include "TempFolder.h"
#include "engine/IoError.h"
#include "maps/XdfReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

using kvarnol::maps::readXdfFile;

const char* const emptyDefinition = "<XDFFORMAT version=\"1.60\"></XDFFORMAT>";

// The reason a reading of the definition at `path` fails with, as
// kvarnol-id tells it; empty where it does not fail.
std::string reasonOfReading(kvarnol::FileSystem& files, const std::string& path) {
    try {
        readXdfFile(files, path);
        return {};
    } catch (const kvarnol::IoError& error) {
        return error.reason();
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A definition is read through the one file layer: what it refuses as
// firmware it refuses here, at once (a pipe with no writer does not hang,
// a device that never ends is not read), each with its reason; and a file
// too large to be a definition is refused before it is read.
TEST(DefinitionFile, RefusesWhatIsNoDefinitionAtOnceWithItsReason) {
    const TempFolder folder;
    const std::string huge = folder.path("huge.xdf");
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, kvarnol::maps::largestDefinitionSize + 1);

    struct Case {
        std::string path;
        std::string reason;
    };
    std::vector<Case> cases{
        {folder.path().string(), "Not a regular file"},
        {folder.path("missing.xdf"), "File not found"},
        {huge, "larger than 64 MiB, too large for a map definition"},
        {folder.write("fine.xdf", emptyDefinition), ""},
    };
#ifdef _WIN32
    // Windows' devices answer to their names in every folder.
    cases.push_back({"NUL", "Not a regular file"});
    cases.push_back({folder.path("con.xdf"), "Not a regular file"});
    cases.push_back({R"(\\.\pipe\kvarnol.xdf)", "Not a regular file"});
#else
    const std::string pipe = folder.path("pipe.xdf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.path("loop-b.xdf"), folder.path("loop-a.xdf"));
    std::filesystem::create_symlink(folder.path("loop-a.xdf"), folder.path("loop-b.xdf"));
    cases.push_back({pipe, "Not a regular file"});
    cases.push_back({"/dev/zero", "Not a regular file"});
    cases.push_back({folder.path("loop-a.xdf"), "Too many levels of symbolic links"});
#endif
    kvarnol::SystemFileSystem files;
    for (const auto& [path, reason] : cases)
        EXPECT_EQ(reasonOfReading(files, path), reason) << path;
}

// A definition read while it is written is not taken for the text it
// holds: a file found shorter than it was is told so.
TEST(DefinitionFile, AFileThatChangesWhileReadIsToldSo) {
    const TempFolder folder;
    const std::string path = folder.write("definition.xdf", emptyDefinition);
    FailingFileSystem files;
    files.shrinkTo = 10;
    EXPECT_EQ(reasonOfReading(files, path), "Read beyond end of file");
}

} // namespace
