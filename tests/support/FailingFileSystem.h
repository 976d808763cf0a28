#pragma once

#include "engine/FileLayer.h"

#include <optional>
#include <string>
#include <vector>

// The real file system, with failures put in where the test asks for them,
// so that errors root is never refused can still be tested.
class FailingFileSystem : public kvarnol::FileSystem {
public:
    std::optional<int> openError; // errno that opening fails with
    std::optional<int> readError; // errno that a read at or past readErrorFrom fails with
    std::int64_t readErrorFrom = 0;
    std::optional<std::int64_t> shrinkTo; // reads see the file cut to this size
    std::optional<int> listError;         // errno that listing the folder listErrorPath fails with
    std::string listErrorPath;

    std::unique_ptr<kvarnol::InputFile> openForReading(const std::string& path) override;
    std::vector<kvarnol::FolderEntry> listFolder(const std::string& path) override;
    bool isFolder(const std::string& path) override { return real_.isFolder(path); }

private:
    kvarnol::SystemFileSystem real_;
};
