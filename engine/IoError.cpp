/*
 * Turns a failed call's error number into the IoError the user sees, asking the file system again
 * only when ENOENT leaves open what is missing.
 */
#include "engine/IoError.h"

#include <cerrno>
#include <sys/stat.h>

namespace kvarnol {

namespace {

bool folderOfPathExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true; // the current folder
    // For "/x" the text before the slash is empty, so the root is named outright.
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

IoError IoError::fromErrno(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return error == ENOENT && folderOfPathExists(path) ? fileNotFound() : invalidFilename();
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles();
    case ELOOP:
        // The message keeps the bare number; only reason() tells of the links.
        return {error, other(error).what(), "Too many levels of symbolic links"};
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied();
    default:
        return other(error);
    }
}

} // namespace kvarnol
