#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

struct ToolRun {
    int exitStatus;
    std::string out;
    std::string err;
};

// Runs kvarnol-id with `arguments`, exactly as given (no shell), in `workingFolder`.
ToolRun runKvarnolId(const std::vector<std::string>& arguments,
                     const std::filesystem::path& workingFolder);
