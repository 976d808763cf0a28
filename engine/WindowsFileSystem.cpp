#include "engine/FileLayer.h"
#include "engine/IoError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kvarnol {

namespace {

// Windows' error codes where a file is opened, read or listed, told in the
// words the same refusal has on Linux.
IoError errorOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return IoError::fileNotFound();
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return IoError::invalidFilename();
    case ERROR_TOO_MANY_OPEN_FILES:
        return IoError::tooManyOpenFiles();
    case ERROR_ACCESS_DENIED:
        return IoError::accessDenied();
    case ERROR_CANT_RESOLVE_FILENAME:
        return {static_cast<int>(code), IoError::other(static_cast<int>(code)).what(),
                "Too many levels of symbolic links"};
    default:
        return IoError::other(static_cast<int>(code));
    }
}

IoError lastError() {
    return errorOf(::GetLastError());
}

// Paths are UTF-8 in the program and UTF-16 in Windows' calls. A path that
// is no UTF-8 names no file.
std::wstring wideOf(const std::string& path) {
    if (path.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                             static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0)
        throw IoError::invalidFilename();
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                          wide.data(), length);
    return wide;
}

std::string utf8Of(const wchar_t* name) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, text.data(), length, nullptr, nullptr);
    return text;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// The names that Windows gives its devices in every folder ("NUL",
// "com1.bin"), and paths into its namespace of devices ("\\.\PhysicalDrive0",
// "\\.\pipe\name"): opening one reaches a device or a pipe, not a file.
bool namesADevice(const std::string& path) {
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) &&
        (path[2] == '.' || path[2] == '?') && isSeparator(path[3]))
        return path[2] == '.';
    const auto nameBegin = std::find_if(path.rbegin(), path.rend(), [](char c) {
                               return isSeparator(c) || c == ':';
                           }).base();
    std::string stem(nameBegin, std::find(nameBegin, path.end(), '.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == ':'))
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    constexpr std::array<std::string_view, 6> devices{"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
    if (std::find(devices.begin(), devices.end(), stem) != devices.end())
        return true;
    const bool numberedPort = stem.size() == 4 &&
                              (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                              stem[3] >= '0' && stem[3] <= '9';
    return numberedPort;
}

class WindowsFile : public InputFile {
public:
    WindowsFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    ~WindowsFile() override {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;

    std::int64_t size() override {
        LARGE_INTEGER size{};
        if (::GetFileSizeEx(handle_, &size) == 0)
            throw lastError();
        return size.QuadPart;
    }

    // Each read names its place, so that no file pointer is shared with
    // another reader of the same file.
    std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
        constexpr std::size_t largestRead = 1U << 30;
        std::size_t done = 0;
        while (done < buffer.size()) {
            const auto position = static_cast<std::uint64_t>(offset) + done;
            OVERLAPPED place{};
            place.Offset = static_cast<DWORD>(position);
            place.OffsetHigh = static_cast<DWORD>(position >> 32);
            const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, largestRead));
            DWORD got = 0;
            if (::ReadFile(handle_, buffer.data() + done, wanted, &got, &place) == 0) {
                const DWORD error = ::GetLastError();
                if (error == ERROR_HANDLE_EOF)
                    break;
                throw errorOf(error);
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

    void close() override {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (handle != INVALID_HANDLE_VALUE && ::CloseHandle(handle) == 0)
            throw lastError();
    }

private:
    HANDLE handle_;
    std::string path_;
};

FolderEntry::Kind kindOfAttributes(DWORD attributes) {
    // A link or a junction is never followed, whatever it points to.
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0)
        return FolderEntry::Kind::Other;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FolderEntry::Kind::Folder;
    return FolderEntry::Kind::RegularFile;
}

struct SearchCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
};

bool isDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

} // namespace

std::vector<FolderEntry> SystemFileSystem::listFolder(const std::string& path) {
    const std::wstring pattern =
        wideOf(path) + (path.empty() || isSeparator(path.back()) ? L"*" : L"\\*");
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
    std::vector<FolderEntry> entries;
    if (search == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) // a folder without even "." (a drive's root)
            return entries;
        throw lastError();
    }
    const std::unique_ptr<void, SearchCloser> closer(search);
    do {
        if (!isDotOrDotDot(found.cFileName))
            entries.push_back({utf8Of(found.cFileName), kindOfAttributes(found.dwFileAttributes)});
    } while (::FindNextFileW(search, &found) != 0);
    if (::GetLastError() != ERROR_NO_MORE_FILES)
        throw lastError();
    return entries;
}

bool SystemFileSystem::isFolder(const std::string& path) {
    try {
        const DWORD attributes = ::GetFileAttributesW(wideOf(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } catch (const IoError&) {
        return false;
    }
}

std::unique_ptr<InputFile> SystemFileSystem::openForReading(const std::string& path) {
    // Folders, devices and pipes are no control-unit files. They are refused
    // before they are opened, since opening some devices does something.
    const std::wstring name = wideOf(path);
    if (namesADevice(path))
        throw IoError::notRegularFile();
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &attributes) == 0)
        throw lastError();
    if ((attributes.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        throw IoError::notRegularFile();

    // Read only, and shared: others may go on reading, writing, renaming
    // or deleting the file while it is read.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw lastError();
    auto file = std::make_unique<WindowsFile>(handle, path);
    // What was opened may have taken the file's place since it was asked.
    BY_HANDLE_FILE_INFORMATION opened{};
    if (::GetFileType(handle) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle, &opened) == 0 ||
        (opened.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw IoError::notRegularFile();
    return file;
}

} // namespace kvarnol
