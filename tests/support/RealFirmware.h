#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

// Real, public control-unit images and map definitions, kept beside the
// project's checkout in ../shared/real-firmware (its README.md says what
// each must give) and never copied into it. A clone on its own has none:
// the tests that need them are then reported as skipped, not as passed.
namespace realfirmware {

// The folder, or nothing where it is absent.
inline std::optional<std::filesystem::path> folder() {
    const std::filesystem::path path = KVARNOL_REAL_FIRMWARE_DIR;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path;
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace realfirmware

// The path of one real file in the folder; skips the test where the folder
// is absent.
#define REAL_FIRMWARE_OR_SKIP(variable, relativePath)                                              \
    const auto variable##Folder = realfirmware::folder();                                          \
    if (!variable##Folder)                                                                         \
        GTEST_SKIP() << "no real firmware beside the checkout (" KVARNOL_REAL_FIRMWARE_DIR ")";    \
    const std::filesystem::path variable = *variable##Folder / (relativePath)
