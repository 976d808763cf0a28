#pragma once

// The kernel's own account of what is done to a file: an inotify watch, and
// a read-only view of a folder. Header-only, so that the window tests can
// use them without the rest of the reliability tests.

#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Watches one file for every change and for every open and close. A close
// after an open for writing is reported as IN_CLOSE_WRITE, however little
// was written, so its absence proves the file was never opened for writing.
class FileWatch {
public:
    static constexpr std::uint32_t changes =
        IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

    explicit FileWatch(const std::string& path)
        : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (descriptor_ >= 0)
            watch_ = ::inotify_add_watch(descriptor_, path.c_str(),
                                         changes | IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~FileWatch() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    bool watching() const { return watch_ >= 0; }

    // The events since the last call, as their inotify masks.
    std::vector<std::uint32_t> events() {
        std::vector<std::uint32_t> masks;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
            if (got <= 0)
                return masks;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                masks.push_back(event->mask);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    static bool anyChange(const std::vector<std::uint32_t>& masks) {
        for (const auto mask : masks)
            if (mask & changes)
                return true;
        return false;
    }
    static bool anyOpen(const std::vector<std::uint32_t>& masks) {
        for (const auto mask : masks)
            if (mask & IN_OPEN)
                return true;
        return false;
    }

private:
    int descriptor_;
    int watch_ = -1;
};

// `folder` seen once more, read-only, through a bind mount. Needs the right
// to mount; `mounted()` tells whether it was granted.
class ReadOnlyView {
public:
    explicit ReadOnlyView(const std::filesystem::path& folder)
        : path_(folder.string() + "-read-only") {
        std::filesystem::create_directory(path_);
        if (::mount(folder.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return;
        bound_ = true;
        mounted_ = ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                           nullptr) == 0;
    }
    ~ReadOnlyView() {
        if (bound_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ReadOnlyView(const ReadOnlyView&) = delete;
    ReadOnlyView& operator=(const ReadOnlyView&) = delete;

    bool mounted() const { return mounted_; }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    bool bound_ = false;
    bool mounted_ = false;
};
