#pragma once

#include <stdexcept>
#include <string>

namespace kvarnol {

// The one error every file routine raises. It carries the system's error
// number and the message the user sees in the error box.
class IoError : public std::runtime_error {
public:
    IoError(int code, const std::string& message) : IoError(code, message, message) {}
    // `reason` says plainly what the message, which the window's error box
    // shows as the system's numbers have always been shown, leaves unclear.
    IoError(int code, const std::string& message, const std::string& reason)
        : std::runtime_error(message), code_(code), reason_(reason) {}

    int code() const { return code_; }
    // What kvarnol-id tells: the message, or what it leaves unclear.
    const std::string& reason() const { return reason_; }

    static IoError fileNotFound() { return {2, "File not found"}; }
    static IoError invalidFilename() { return {3, "Invalid filename"}; }
    static IoError tooManyOpenFiles() { return {4, "Too many open files"}; }
    static IoError accessDenied() { return {5, "File access denied"}; }
    // A folder, a device, a pipe or a socket where a file was asked for,
    // which the system refuses to open as one.
    static IoError notRegularFile() { return {5, "File access denied", "Not a regular file"}; }
    // A file larger than the program holds in memory to compare it whole.
    static IoError tooLargeToHold() { return {8, "File too large to hold in memory"}; }
    // A read found fewer bytes than the file had when it was opened.
    static IoError readBeyondEndOfFile() { return {100, "Read beyond end of file"}; }
    // The file's size is no longer the one it had when it was opened,
    // though every read gave what was asked: the file has grown, or has
    // shrunk past the last byte read. No system error number tells it; it
    // shares the code of the other failure of a file that changed.
    static IoError changedWhileRead() { return {100, "File changed while being read"}; }
    static IoError other(int code) { return {code, "I/O error " + std::to_string(code)}; }

    // Maps a Linux error number from a call on `path` to the error the user
    // is shown. A missing file and a missing folder on the way to it are told
    // apart, as the messages "File not found" and "Invalid filename" differ.
    static IoError fromErrno(int error, const std::string& path);

private:
    int code_;
    std::string reason_;
};

} // namespace kvarnol
