/*
 * Gives tests a uniquely named folder under the system's temporary directory, writes their input
 * files there byte for byte, and supplies neutral filler for those inputs. The folder lives
 * exactly as long as its object.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
public:
    // mkdtemp replaces the X's inside the buffer it is given, so the pattern must be a modifiable
    // string.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvarnol-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        // Gives the owner back any rights a test took from the folder, so that it can be emptied.
        // Errors go to `ignored` because a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder a second time, while the other object still used it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(std::string_view name) const { return (path_ / name).string(); }

    std::string write(std::string_view name, std::string_view bytes) const {
        const auto file = path(name);
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::ssize(bytes));
        return file;
    }

private:
    std::filesystem::path path_;
};

// `count` filler bytes that are no marker byte and no identification character.
inline std::string filler(std::size_t count) {
    return std::string(count, '\x01');
}
