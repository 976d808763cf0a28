#pragma once

#include "engine/FileLayer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvarnol::cli {

// The failure of a folder given where a file is wanted, without -r.
constexpr std::string_view folderNotWalked = "is a folder (use -r to walk it)";

// One file to identify, or a folder of the walk that could not be read.
struct WalkItem {
    std::string path;
    std::optional<std::string> error; // the message of the folder's failure
};

struct WalkOptions {
    bool recursive = false; // walk the folders among the arguments
    // Only files whose name matches this shell pattern, letter case
    // ignored, are taken from the folders walked (files named as arguments
    // are always taken).
    std::optional<std::string> include;
};

// The files that the arguments stand for, one at a time, in the order of
// the arguments. An argument that is no folder stands for itself; a folder
// without `recursive` is a failure that says to use -r. A folder stands for the regular files
// below it, sorted by path; symbolic links inside it are not followed, and
// devices and pipes are left out. A folder that cannot be listed is
// reported and the walk goes on with what follows it.
class FileWalk {
public:
    FileWalk(std::vector<std::string> arguments, WalkOptions options, FileSystem& files);

    // The next item; nothing at the end.
    std::optional<WalkItem> next();

private:
    struct OpenFolder {
        std::string path;
        std::vector<FolderEntry> entries; // still to visit, the next one last
    };

    std::optional<WalkItem> nextInOpenFolders();
    std::optional<WalkItem> enter(const std::string& folder);
    bool included(const std::string& name) const;

    std::vector<std::string> arguments_;
    std::size_t nextArgument_ = 0;
    WalkOptions options_;
    FileSystem& files_;
    std::vector<OpenFolder> openFolders_; // the folder being walked last
};

} // namespace kvarnol::cli
