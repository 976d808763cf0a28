#include "FailingFileSystem.h"
#include "engine/IoError.h"

#include <algorithm>

namespace {

class FailingFile : public kvarnol::InputFile {
public:
    FailingFile(std::unique_ptr<kvarnol::InputFile> real, const FailingFileSystem& failures,
                std::string path)
        : real_(std::move(real)), failures_(failures), path_(std::move(path)) {}

    std::int64_t size() override { return real_->size(); }

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        const auto end = offset + static_cast<std::int64_t>(buffer.size());
        if (failures_.readError && end > failures_.readErrorFrom)
            throw kvarnol::IoError::fromErrno(*failures_.readError, path_);
        if (failures_.shrinkTo) {
            const auto left = std::max<std::int64_t>(0, *failures_.shrinkTo - offset);
            buffer = buffer.first(std::min<std::size_t>(buffer.size(), left));
        }
        return real_->readAt(offset, buffer);
    }

    void close() override { real_->close(); }

private:
    std::unique_ptr<kvarnol::InputFile> real_;
    const FailingFileSystem& failures_;
    std::string path_;
};

} // namespace

std::unique_ptr<kvarnol::InputFile> FailingFileSystem::openForReading(const std::string& path) {
    if (openError)
        throw kvarnol::IoError::fromErrno(*openError, path);
    return std::make_unique<FailingFile>(real_.openForReading(path), *this, path);
}

std::vector<kvarnol::FolderEntry> FailingFileSystem::listFolder(const std::string& path) {
    if (listError && path == listErrorPath)
        throw kvarnol::IoError::fromErrno(*listError, path);
    return real_.listFolder(path);
}
