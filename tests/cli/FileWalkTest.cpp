// The folder walk of kvarnol-id, through a file layer that fails on request.

#include "cli/FileWalk.h"
#include "FailingFileSystem.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kvarnol::cli::FileWalk;
using kvarnol::cli::WalkItem;

// Every item of a walk, as "PATH" or "PATH: MESSAGE".
std::vector<std::string> walkAll(FileWalk walk) {
    // An item with an error does not end the loop; only an empty result from next() does. Errors
    // and files therefore stay in the order in which the walk met them.
    std::vector<std::string> items;
    while (const auto item = walk.next())
        items.push_back(item->error ? item->path + ": " + *item->error : item->path);
    return items;
}

class FileWalkTest : public testing::Test {
protected:
    // The files are empty because the walk is judged by paths alone. The locked folder sorts
    // between "a" and "z.bin", so an error there has entries on both sides.
    FileWalkTest() {
        for (const char* name : {"top/a", "top/locked/inner"})
            fs::create_directories(folder.path(name));
        for (const char* name :
             {"top/a/1.bin", "top/locked/2.bin", "top/locked/inner/3.bin", "top/z.bin"})
            folder.write(name, "");
    }

    // The second argument, other.bin, is not created by this fixture, yet the tests expect it as a
    // plain item: the walk hands on a named file without reporting that it is missing. It also
    // shows that a failed folder does not stop the arguments after it.
    FileWalk walk(const std::string& top) {
        return FileWalk({top, folder.path("other.bin")}, {.recursive = true, .include = {}}, files);
    }

    TempFolder folder;
    FailingFileSystem files;
};

TEST_F(FileWalkTest, AFolderThatCannotBeReadIsReportedAndTheWalkGoesOn) {
    const std::string top = folder.path("top");
    // Only the listing of this one path fails. One error item stands for the whole folder, so
    // neither 2.bin nor inner/3.bin appears.
    files.listError = EACCES;
    files.listErrorPath = top + "/locked";
    EXPECT_EQ(walkAll(walk(top)), (std::vector<std::string>{
                                      top + "/a/1.bin",
                                      top + "/locked: File access denied",
                                      top + "/z.bin",
                                      folder.path("other.bin"),
                                  }));
}

TEST_F(FileWalkTest, AFolderArgumentThatCannotBeReadIsReportedAsItself) {
    const std::string top = folder.path("top");
    // Unlike EACCES above, this error has no wording of its own and is told by its number, 5.
    files.listError = EIO;
    files.listErrorPath = top;
    EXPECT_EQ(walkAll(walk(top)), (std::vector<std::string>{
                                      top + ": I/O error 5",
                                      folder.path("other.bin"),
                                  }));
}

TEST_F(FileWalkTest, WithoutRecursionAFolderSaysToUseRAndFilesStandForThemselves) {
    const std::string top = folder.path("top");
    const std::string file = folder.path("top/z.bin");
    // The default options do not recurse. The file z.bin lies in the refused folder but is still
    // given, because it was named itself.
    EXPECT_EQ(walkAll(FileWalk({top, file}, {}, files)),
              (std::vector<std::string>{top + ": is a folder (use -r to walk it)", file}));
}

} // namespace
