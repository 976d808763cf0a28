#include "engine/FileLayer.h"
#include "engine/IoError.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvarnol {

namespace {

class PosixFile : public InputFile {
public:
    PosixFile(int descriptor, std::string path) : fd_(descriptor), path_(std::move(path)) {}
    ~PosixFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::int64_t size() override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            throw IoError::fromErrno(errno, path_);
        return info.st_size;
    }

    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                        static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw IoError::fromErrno(errno, path_);
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

    void close() override {
        const int descriptor = fd_;
        fd_ = -1;
        if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR)
            throw IoError::fromErrno(errno, path_);
    }

private:
    int fd_;
    std::string path_;
};

// Folders, devices and pipes are no control-unit files. They are refused
// before they are opened, since opening some devices does something.
void requireRegularFile(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        throw IoError::notRegularFile();
}

FolderEntry::Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return FolderEntry::Kind::RegularFile;
    if (S_ISDIR(mode))
        return FolderEntry::Kind::Folder;
    return FolderEntry::Kind::Other;
}

// The kind the folder records for `entry`; asked of the entry itself (and
// not of what a link points to) where the folder's file system does not say.
FolderEntry::Kind kindOfEntry(DIR* folder, const dirent& entry, const std::string& path) {
    switch (entry.d_type) {
    case DT_REG:
        return FolderEntry::Kind::RegularFile;
    case DT_DIR:
        return FolderEntry::Kind::Folder;
    case DT_UNKNOWN:
        break;
    default:
        return FolderEntry::Kind::Other;
    }
    struct stat info {};
    if (::fstatat(::dirfd(folder), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        throw IoError::fromErrno(errno, path);
    return kindOfMode(info.st_mode);
}

struct FolderCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

std::vector<FolderEntry> SystemFileSystem::listFolder(const std::string& path) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(path.c_str()));
    if (!folder)
        throw IoError::fromErrno(errno, path);
    std::vector<FolderEntry> entries;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0)
                throw IoError::fromErrno(errno, path);
            return entries;
        }
        if (!isDotOrDotDot(entry->d_name))
            entries.push_back({entry->d_name, kindOfEntry(folder.get(), *entry, path)});
    }
}

bool SystemFileSystem::isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::unique_ptr<InputFile> SystemFileSystem::openForReading(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        throw IoError::fromErrno(errno, path);
    requireRegularFile(info);

    // Read only, although the file routines this program grew up with open
    // for reading and writing: a tool that never writes must not ask to, and
    // a write-protected original has to open. O_NONBLOCK keeps a named pipe
    // that took the file's place meanwhile from hanging the open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        throw IoError::fromErrno(errno, path);
    auto file = std::make_unique<PosixFile>(descriptor, path);
    if (::fstat(descriptor, &info) != 0)
        throw IoError::fromErrno(errno, path);
    requireRegularFile(info);
    return file;
}

} // namespace kvarnol
