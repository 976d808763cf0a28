#include "FirmwareLike.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

constexpr double fillerShare = 0.40;
constexpr double zeroShare = 0.05;
constexpr std::size_t meanFillerRun = 4096;
// Code and tables take the rest, in stretches long enough for that share.
constexpr auto meanCodeStretch =
    static_cast<std::size_t>(meanFillerRun * (1 - fillerShare) / fillerShare);

// How often a byte value comes in the whole file, for the first marker
// bytes of the known types.
struct Frequency {
    std::uint8_t byte;
    double share;
};
constexpr std::array<Frequency, 4> rareBytes{{
    {0x00, zeroShare},
    {0x45, 1.0 / 650},
    {0x4D, 1.0 / 850},
    {0x53, 1.0 / 1850},
}};

bool isRare(std::uint8_t byte) {
    return std::any_of(rareBytes.begin(), rareBytes.end(),
                       [byte](const Frequency& rare) { return rare.byte == byte; });
}

} // namespace

// Code bytes are drawn from a table of 65,536 entries in which each rare
// byte takes its share of code and the other values split what is left.
FirmwareLikeBytes::FirmwareLikeBytes(std::uint64_t seed) : state_(seed) {
    constexpr double codeShare = 1 - fillerShare;
    std::size_t next = 0;
    for (const Frequency& rare : rareBytes) {
        const auto count = static_cast<std::size_t>(rare.share / codeShare * codeBytes_.size());
        std::fill_n(codeBytes_.begin() + static_cast<long>(next), count, rare.byte);
        next += count;
    }
    std::vector<std::uint8_t> others;
    for (int byte = 0; byte < 256; ++byte)
        if (!isRare(static_cast<std::uint8_t>(byte)) && byte != 0xFF)
            others.push_back(static_cast<std::uint8_t>(byte));
    for (std::size_t i = 0; next < codeBytes_.size(); ++next, ++i)
        codeBytes_[next] = others[i % others.size()];
    startNextStretch();
}

// splitmix64: fast, and the same everywhere.
std::uint64_t FirmwareLikeBytes::random() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint8_t FirmwareLikeBytes::codeByte() {
    return codeBytes_[random() & 0xFFFF];
}

void FirmwareLikeBytes::startNextStretch() {
    inFiller_ = !inFiller_;
    const std::size_t mean = inFiller_ ? meanFillerRun : meanCodeStretch;
    stretchLeft_ = 1 + random() % (2 * mean); // uniform, with that mean
}

void FirmwareLikeBytes::fill(std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (stretchLeft_ == 0)
            startNextStretch();
        const std::size_t count = std::min(stretchLeft_, bytes.size() - done);
        if (inFiller_)
            std::fill_n(bytes.begin() + static_cast<long>(done), count, 0xFF);
        else
            for (std::size_t i = 0; i < count; ++i)
                bytes[done + i] = codeByte();
        done += count;
        stretchLeft_ -= count;
    }
}

std::string identificationWindow(const kvarnol::ControlUnitType& type, FirmwareLikeBytes& bytes) {
    // No letter that begins a marker (E, M, S), so that the window holds no
    // other type's marker by chance.
    static constexpr std::string_view characters = "0123456789ABCDFGHJKLNPRTUVWXYZ    ";
    std::string window(static_cast<std::size_t>(type.windowLength), ' ');
    for (char& character : window)
        character = characters[bytes.random() % characters.size()];
    const auto markerAt = static_cast<std::size_t>(type.backOffset - 1);
    // A space before the marker: a marker byte there could use up the
    // marker's first byte as its second one, and hide the marker.
    window[markerAt - 1] = ' ';
    for (std::size_t i = 0; i < type.marker.size(); ++i)
        window[markerAt + i] = static_cast<char>(*type.marker[i]);
    return window;
}

void setIdentification(std::span<std::uint8_t> file, std::size_t windowStart,
                       const kvarnol::ControlUnitType& type, FirmwareLikeBytes& bytes) {
    const std::string window = identificationWindow(type, bytes);
    for (std::size_t i = 0; i < window.size() && windowStart + i < file.size(); ++i)
        file[windowStart + i] = static_cast<std::uint8_t>(window[i]);
}

std::size_t setNumbers(std::span<std::uint8_t> file, std::size_t at) {
    constexpr std::string_view numbers = "\xFF"
                                         "02612074361037362287\xFF\xFF"
                                         "06A906032HJ 1.8L R4/5VT         0002\xFF";
    std::size_t set = 0;
    for (; set < numbers.size() && at + set < file.size(); ++set)
        file[at + set] = static_cast<std::uint8_t>(numbers[set]);
    return set;
}

void writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace bench
