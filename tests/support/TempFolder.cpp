#include "TempFolder.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

// A name no other folder has: create_directory fails where one does, and
// the next name is tried.
TempFolder::TempFolder() {
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("kvarnol-" + std::to_string(names() % 1000000000));
        std::error_code failed;
        if (fs::create_directory(candidate, failed)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, failed);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempFolder::~TempFolder() {
    // A test may have taken its own rights on the folder away.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempFolder::write(std::string_view name, std::string_view bytes) const {
    const auto file = path(name);
    std::ofstream(file, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    return file;
}
