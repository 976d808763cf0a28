#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

// Where files come from. The program uses the real one; tests put one in
// between that fails the way the system would.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing regular file for reading only; others may go on
    // reading and writing it meanwhile. Never blocks.
    virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
};

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override;
};

} // namespace kvarnol
