#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder for one test's files, removed with everything in it
// afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The full path of `name` in the folder.
    std::string path(std::string_view name) const { return (path_ / name).string(); }
    // Writes `bytes` to the file `name` in the folder and returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};
