#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// What a file holds and when it was last changed, to prove afterwards that
// reading it changed nothing. For a file too large to compare byte by byte
// (the sparse ones), its size and its allocated blocks stand in for its bytes.
struct FileSnapshot {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t blocks = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::string bytes;

    static FileSnapshot of(const std::string& path, bool withBytes = true) {
        FileSnapshot snapshot;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return snapshot;
        snapshot.exists = true;
        snapshot.size = info.st_size;
        snapshot.blocks = info.st_blocks;
        snapshot.modifiedSeconds = info.st_mtim.tv_sec;
        snapshot.modifiedNanoseconds = info.st_mtim.tv_nsec;
        if (withBytes && S_ISREG(info.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            snapshot.bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        return snapshot;
    }

    bool operator==(const FileSnapshot&) const = default;
};
