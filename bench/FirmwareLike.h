#pragma once

// Bytes that look like engine firmware to a scan, for the benchmarks. Real
// images are about 40 % 0xFF filler in long runs and 5 % 0x00, with code
// and tables between; there the first marker bytes are rare: 0x45 ("E")
// comes about once in 650 bytes, 0x4D ("M") once in 850, 0x53 ("S") once
// in 1,850. Identifications lie here and there, about one per MiB. The
// same seed gives the same bytes on every machine. Like real images, a
// file may carry its numbers as text (setNumbers).

#include "engine/ControlUnitType.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace bench {

class FirmwareLikeBytes {
public:
    explicit FirmwareLikeBytes(std::uint64_t seed);

    // Fills `bytes` with the next filler runs, code and tables.
    void fill(std::span<std::uint8_t> bytes);

    std::uint64_t random();

private:
    std::uint8_t codeByte();
    void startNextStretch();

    std::uint64_t state_;
    std::array<std::uint8_t, 65536> codeBytes_; // drawn with the weights of code and tables
    bool inFiller_ = true;
    std::size_t stretchLeft_ = 0;
};

// An identification window of `type`: order numbers and versions in digits,
// capitals and spaces, with the marker at its place in the window.
std::string identificationWindow(const kvarnol::ControlUnitType& type, FirmwareLikeBytes& bytes);

// Sets an identification window of `type` into `file` at `windowStart`, as
// far as the file goes.
void setIdentification(std::span<std::uint8_t> file, std::size_t windowStart,
                       const kvarnol::ControlUnitType& type, FirmwareLikeBytes& bytes);

// Sets the numbers that real images carry in plain text into `file` at
// `at`: the maker's hardware and software number side by side, and after
// them the carmaker's part number, component and version. Returns how many
// bytes it set.
std::size_t setNumbers(std::span<std::uint8_t> file, std::size_t at);

// Writes `bytes` to the file at `path`; a failure raises std::runtime_error.
void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace bench
