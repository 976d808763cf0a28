#include "cli/Evidence.h"
#include "engine/IoError.h"

#include <algorithm>

namespace kvarnol::cli {

namespace {

constexpr int markerLength = 3;
constexpr std::size_t bytesPerDumpLine = 16;

char hexDigit(int value) {
    return "0123456789abcdef"[value & 0xF];
}

void appendHex(std::string& text, std::uint8_t byte) {
    text += hexDigit(byte >> 4);
    text += hexDigit(byte);
}

char printable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
}

} // namespace

Evidence readEvidence(InputFile& file, std::int64_t size, std::int64_t position, int contextBytes) {
    const std::int64_t dumpFirst = std::max<std::int64_t>(1, position - contextBytes);
    const std::int64_t dumpLast =
        std::min<std::int64_t>(size, position + markerLength - 1 + contextBytes);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(dumpLast - dumpFirst + 1));
    if (file.readAt(dumpFirst - 1, bytes) < bytes.size())
        throw IoError::readBeyondEndOfFile(); // the file has become shorter since the scan
    return {dumpFirst, std::move(bytes)};
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        appendHex(text, byte);
    }
    return text;
}

std::vector<std::string> hexDumpLines(const Evidence& evidence) {
    // Positions padded to the widest, so that the columns line up.
    const auto positionOfLine = [&](std::size_t start) {
        return "@" + std::to_string(evidence.dumpFirst + static_cast<std::int64_t>(start));
    };
    const std::size_t lastStart =
        evidence.bytes.empty() ? 0
                               : (evidence.bytes.size() - 1) / bytesPerDumpLine * bytesPerDumpLine;
    const std::size_t positionWidth = positionOfLine(lastStart).size();

    std::vector<std::string> lines;
    for (std::size_t start = 0; start < evidence.bytes.size(); start += bytesPerDumpLine) {
        const std::size_t count = std::min(bytesPerDumpLine, evidence.bytes.size() - start);
        std::string hex;
        std::string characters;
        for (std::size_t i = 0; i < bytesPerDumpLine; ++i) {
            hex += i == 0 || i == 8 ? "  " : " ";
            if (i < count)
                appendHex(hex, evidence.bytes[start + i]);
            else
                hex += "  ";
            if (i < count)
                characters += printable(evidence.bytes[start + i]);
        }
        std::string position = positionOfLine(start);
        position.resize(positionWidth, ' ');
        lines.push_back(position + hex + "  |" + characters + "|");
    }
    return lines;
}

} // namespace kvarnol::cli
