#include "cli/FileWalk.h"
#include "cli/NamePattern.h"
#include "engine/IoError.h"

#include <algorithm>

namespace kvarnol::cli {

namespace {

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Sorting the entries of each folder by this key and visiting them depth
// first gives the files sorted by their whole path: every path below folder
// "b" starts with "b/".
std::string sortKey(const FolderEntry& entry) {
    return entry.kind == FolderEntry::Kind::Folder ? entry.name + "/" : entry.name;
}

} // namespace

FileWalk::FileWalk(std::vector<std::string> arguments, WalkOptions options, FileSystem& files)
    : arguments_(std::move(arguments)), options_(std::move(options)), files_(files) {}

std::optional<WalkItem> FileWalk::next() {
    for (;;) {
        if (auto item = nextInOpenFolders())
            return item;
        if (nextArgument_ == arguments_.size())
            return std::nullopt;
        const std::string& argument = arguments_[nextArgument_++];
        if (!files_.isFolder(argument))
            return WalkItem{argument, std::nullopt};
        if (!options_.recursive)
            return WalkItem{argument, std::string(folderNotWalked)};
        if (auto failure = enter(argument))
            return failure;
    }
}

// The next item below the folders being walked; nothing when they are done.
std::optional<WalkItem> FileWalk::nextInOpenFolders() {
    while (!openFolders_.empty()) {
        OpenFolder& folder = openFolders_.back();
        if (folder.entries.empty()) {
            openFolders_.pop_back();
            continue;
        }
        const FolderEntry entry = std::move(folder.entries.back());
        folder.entries.pop_back();
        const std::string path = joinPath(folder.path, entry.name);
        if (entry.kind == FolderEntry::Kind::Folder) {
            if (auto failure = enter(path)) // invalidates `folder`
                return failure;
        } else if (entry.kind == FolderEntry::Kind::RegularFile && included(entry.name)) {
            return WalkItem{path, std::nullopt};
        }
    }
    return std::nullopt;
}

// Lists `folder` to walk it next; a failure is the walk's item for it.
std::optional<WalkItem> FileWalk::enter(const std::string& folder) {
    std::vector<FolderEntry> entries;
    try {
        entries = files_.listFolder(folder);
    } catch (const IoError& error) {
        return WalkItem{folder, error.what()};
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return sortKey(a) > sortKey(b); });
    openFolders_.push_back({folder, std::move(entries)});
    return std::nullopt;
}

bool FileWalk::included(const std::string& name) const {
    return !options_.include || matchesNamePattern(*options_.include, name);
}

} // namespace kvarnol::cli
