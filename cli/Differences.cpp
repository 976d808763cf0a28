#include "Differences.h"
#include "FileLayer.h"
#include "HeldFile.h"
#include "Me7Checksums.h"
#include "Scan.h"

#include <algorithm>
#include <iomanip>
#include <memory>
#include <span>
#include <sstream>

namespace kvarnol::cli {

namespace {

// A file that the checksum check may concern is held in memory as the
// comparison reads it, so that the check needs no reading of its own.
struct OpenFile {
    std::unique_ptr<InputFile> file;
    std::int64_t size;
    std::unique_ptr<HeldFile> held; // none for a file too large to be an ME7 image

    InputFile& reading() const { return held ? *held : *file; }
};

OpenFile openCompared(FileSystem& files, const std::string& path, ComparedFile which) {
    return onComparedFile(which, [&] {
        auto file = files.openForReading(path);
        const std::int64_t size = file->size();
        auto held = HeldFile::holds(size) ? std::make_unique<HeldFile>(*file, size) : nullptr;
        return OpenFile{std::move(file), size, std::move(held)};
    });
}

// What identify() reports of a file whose scan found `found`: also the
// checksums of an ME7 image, checked over the bytes the comparison read
// (--compare takes no evidence). The file is closed.
FileReport reportOf(const std::string& path, const OpenFile& open, const ScanResult& found,
                    const IdentifyOptions& options, ComparedFile which) {
    Me7ChecksumReport checksums = onComparedFile(which, [&] {
        // Past the shorter file's end the comparison reads only what the
        // longer one's scan wants: the rest is read here.
        Me7ChecksumReport checked =
            open.held ? checkMe7Image(open.held->whole()) : Me7ChecksumReport{};
        open.file->close();
        return checked;
    });
    return {.path = path,
            .findings = findingsOf(found.matches, options),
            .numbers = found.numbers,
            .checksums = std::move(checksums)};
}

// The places of a file whose report is `report`: the windows of the
// identifications reported, its number fields and its checksum values.
std::vector<KnownPlace> placesOf(const FileReport& report, const FirmwareNumberPlaces& numbers) {
    std::vector<Match> windows;
    for (const TypeFinding& finding : report.findings)
        for (const Identification& identification : finding.identifications)
            windows.push_back(identification.match);
    return knownPlaces(windows, numbers, report.checksums.storedValues);
}

ComparedFiles readBoth(const std::string& originalPath, const std::string& tunedPath,
                       const IdentifyOptions& options, const WholeFilesUse& useWholeFiles) {
    PosixFileSystem files;
    const OpenFile original = openCompared(files, originalPath, ComparedFile::Original);
    const OpenFile tuned = openCompared(files, tunedPath, ComparedFile::Tuned);
    const auto types = typesToScanFor(options);
    BlockScan originalScan(original.reading(), original.size, types);
    BlockScan tunedScan(tuned.reading(), tuned.size, types);
    originalScan.readNumbers();
    tunedScan.readNumbers();
    FileDifference difference = compareFiles(original.reading(), original.size, tuned.reading(),
                                             tuned.size, &originalScan, &tunedScan);
    const ScanResult originalFound = originalScan.takeResult();
    const ScanResult tunedFound = tunedScan.takeResult();
    FileReport originalReport =
        reportOf(originalPath, original, originalFound, options, ComparedFile::Original);
    FileReport tunedReport = reportOf(tunedPath, tuned, tunedFound, options, ComparedFile::Tuned);
    auto originalPlaces = placesOf(originalReport, originalFound.numberPlaces);
    auto tunedPlaces = placesOf(tunedReport, tunedFound.numberPlaces);
    auto what = whatDiffers(difference.ranges, originalPlaces, tunedPlaces);
    // The check of the checksums has read each held file whole.
    if (useWholeFiles && original.held && tuned.held)
        useWholeFiles(original.held->whole(), tuned.held->whole());
    return {std::move(originalReport), std::move(tunedReport),    std::move(difference),
            std::move(what),           std::move(originalPlaces), std::move(tunedPlaces)};
}

FileReport failed(const std::string& path, const std::exception& error) {
    return {.path = path, .error = error.what()};
}

// "1 byte", "2 bytes".
std::string counted(std::int64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// Hexadecimal digits enough for every offset of the larger file, at least six.
int hexDigits(const FileDifference& difference) {
    const std::int64_t largest = std::max(difference.originalSize, difference.tunedSize) - 1;
    int digits = 6;
    while (digits < 16 && (largest >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

// What the range at `index` is, if known.
std::optional<PlaceKind> whatAt(std::span<const std::optional<PlaceKind>> what, std::size_t index) {
    return index < what.size() ? what[index] : std::nullopt;
}

} // namespace

std::string hexOffset(std::int64_t offset, int digits) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(digits) << offset;
    return text.str();
}

std::string hexRange(const ByteRange& range, int digits) {
    return hexOffset(range.firstOffset(), digits) + "–" + hexOffset(range.lastOffset(), digits);
}

ComparedFiles identifyAndCompare(const std::string& originalPath, const std::string& tunedPath,
                                 const IdentifyOptions& options,
                                 const WholeFilesUse& useWholeFiles) {
    try {
        return readBoth(originalPath, tunedPath, options, useWholeFiles);
    } catch (const ComparedFileError& error) {
        if (error.file() == ComparedFile::Original)
            return {failed(originalPath, error), identify(tunedPath, options), std::nullopt};
        return {identify(originalPath, options), failed(tunedPath, error), std::nullopt};
    } catch (const std::exception& error) { // anything unforeseen, of no one file
        return {failed(originalPath, error), failed(tunedPath, error), std::nullopt};
    }
}

void printDifference(const FileDifference& difference,
                     std::span<const std::optional<PlaceKind>> what, std::ostream& out,
                     bool everyRange) {
    if (difference.originalSize != difference.tunedSize)
        out << "The sizes differ: the original has " << counted(difference.originalSize, "byte")
            << ", the tuned file " << counted(difference.tunedSize, "byte") << ".\n";
    if (difference.identical()) {
        out << "The files are identical.\n";
        return;
    }
    out << "Differing bytes: " << difference.differingBytes << " in "
        << counted(difference.rangeCount, "range") << '\n';
    const std::span<const ByteRange> kept = difference.ranges;
    const auto listed = everyRange ? kept : kept.first(std::min(kept.size(), rangesListed));
    const int digits = hexDigits(difference);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        out << "  " << hexRange(listed[i], digits) << "  " << counted(listed[i].length(), "byte");
        if (const auto kind = whatAt(what, i))
            out << "  " << placeKindId(*kind);
        out << '\n';
    }
    if (const auto more = difference.rangeCount - static_cast<std::int64_t>(listed.size());
        more > 0)
        out << "  … " << more << " more\n";
    if (difference.rangesCut())
        out << "Only the first " << FileDifference::mostRangesKept << " ranges are kept.\n";
}

nlohmann::ordered_json toJson(const std::optional<FileDifference>& difference,
                              std::span<const std::optional<PlaceKind>> what) {
    if (!difference)
        return nullptr;
    auto ranges = nlohmann::ordered_json::array();
    auto kinds = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < difference->ranges.size(); ++i) {
        const ByteRange& range = difference->ranges[i];
        ranges.push_back(nlohmann::ordered_json::array({range.first, range.last}));
        const auto kind = whatAt(what, i);
        kinds.push_back(kind ? nlohmann::ordered_json(placeKindId(*kind)) : nullptr);
    }
    nlohmann::ordered_json object;
    object["bytes"] = difference->differingBytes;
    object["ranges"] = std::move(ranges);
    object["what"] = std::move(kinds);
    object["ranges_total"] = difference->rangeCount;
    object["sizes"] =
        nlohmann::ordered_json::array({difference->originalSize, difference->tunedSize});
    return object;
}

} // namespace kvarnol::cli
