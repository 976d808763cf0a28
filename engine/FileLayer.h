#pragma once

#include "engine/IoError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kvarnol {

// An input file opened for reading. Every failure raises IoError.
class InputFile {
public:
    virtual ~InputFile() = default;

    // Size in bytes, as it is now.
    virtual std::int64_t size() = 0;

    // Reads up to buffer.size() bytes from the 0-based position `offset`
    // without moving any other reader of the file. Returns the number of
    // bytes read: fewer only at the end of the file.
    virtual std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) = 0;

    virtual void close() = 0;
};

// One entry of a folder, as the folder itself records it.
struct FolderEntry {
    enum class Kind {
        RegularFile,
        Folder,
        Other, // a symbolic link (never followed), a device, a pipe or a socket
    };
    std::string name;
    Kind kind;
};

// Where files come from. The program uses the real one; tests put one in
// between that fails the way the system would.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing regular file for reading only; others may go on
    // reading and writing it meanwhile. Never blocks.
    virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;

    // The entries of the folder `path`, without "." and "..", in no
    // particular order. A file system that holds no folders keeps this
    // default, which refuses every path as the system refuses a folder it
    // may not read.
    virtual std::vector<FolderEntry> listFolder(const std::string&) {
        throw IoError::accessDenied();
    }

    // Whether `path` names a folder (a link to one counts); false for
    // anything else and for what cannot be asked.
    virtual bool isFolder(const std::string&) { return false; }
};

// The operating system's files, by POSIX calls (PosixFileSystem.cpp) or by
// Windows' own (WindowsFileSystem.cpp). Paths are UTF-8 on both.
class SystemFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override;
    std::vector<FolderEntry> listFolder(const std::string& path) override;
    bool isFolder(const std::string& path) override;
};

} // namespace kvarnol
