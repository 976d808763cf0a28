#include "comparison/PairComparison.h"

#include "engine/FileReading.h"
#include "engine/HeldFile.h"
#include "engine/MemoryInput.h"

#include <memory>

namespace kvarnol {

namespace {

IdentityVerdict verdictOf(const FirmwareFacts& original, const FirmwareFacts& tuned) {
    return compareIdentities(identityOf(original), identityOf(tuned));
}

// The changed items, and what the differing bytes that no item covers are.
MapsOfPair mapsOf(const maps::MapDefinition& definition, maps::MapComparison keep,
                  std::span<const std::uint8_t> original, std::span<const std::uint8_t> tuned,
                  std::span<const KnownPlace> originalPlaces,
                  std::span<const KnownPlace> tunedPlaces, const ComparedPair& pair) {
    MapsOfPair maps;
    maps.changes = maps::compareMaps(definition, original, tuned, keep);
    maps.uncoveredWhat = whatDiffers(maps.changes->uncovered, originalPlaces, tunedPlaces);
    maps.misfits = misfitsOf(definition, *maps.changes, maps.uncoveredWhat, pair);
    return maps;
}

MapsOfPair failedMaps(const IoError& failure) {
    MapsOfPair maps;
    maps.failure = failure;
    return maps;
}

void requireHoldable(std::int64_t size) {
    if (size > largestFileWithMaps)
        throw IoError::tooLargeToHold();
}

// The bytes of a kept file: those held, or the whole of a larger file read
// once more through its opening; one that has changed its size since it
// was scanned is not compared half old, half new.
std::span<const std::uint8_t> wholeBytesOf(KeptFile& file) {
    if (file.open && file.bytes.size() != static_cast<std::size_t>(file.size)) {
        requireHoldable(file.size);
        file.bytes.resize(static_cast<std::size_t>(file.size));
        if (file.open->readAt(0, file.bytes) != file.bytes.size())
            throw IoError::readBeyondEndOfFile();
        if (file.open->size() != file.size)
            throw IoError::changedWhileRead();
    }
    return file.bytes;
}

// A kept file to be read again: still open, or its bytes read through `memory`.
InputFile& readingOf(KeptFile& file, std::optional<MemoryInput>& memory) {
    return file.open ? *file.open : memory.emplace(file.bytes);
}

// What two files whose bytes were compared compare to. `wholeBytes` gives
// both files' bytes, as a pair, for the items of the definition; its
// IoError leaves the maps not compared, with the reason.
template <typename WholeBytes>
PairComparison comparisonOf(const FirmwareFacts& originalFacts, const FirmwareFacts& tunedFacts,
                            FileDifference difference, const maps::MapDefinition* definition,
                            maps::MapComparison keep, WholeBytes wholeBytes) {
    PairComparison pair;
    pair.verdict = verdictOf(originalFacts, tunedFacts);
    const auto originalPlaces = placesOf(originalFacts);
    const auto tunedPlaces = placesOf(tunedFacts);
    pair.what = whatDiffers(difference.ranges, originalPlaces, tunedPlaces);
    pair.difference = std::move(difference);
    const bool findsMaps = pair.difference->originalSize <= largestFileWithFoundMaps &&
                           pair.difference->tunedSize <= largestFileWithFoundMaps;
    if (!definition) {
        if (!findsMaps)
            return pair;
        try {
            const auto [original, tuned] = wholeBytes();
            pair.found = compareFoundMaps(original, tuned, originalPlaces, tunedPlaces, nullptr);
        } catch (const IoError&) { // the files are told as they were read; no tables are
        }
        return pair;
    }
    try {
        const auto [original, tuned] = wholeBytes();
        const ComparedPair compared{pair.difference->originalSize, pair.difference->tunedSize,
                                    pair.difference->differingBytes, originalFacts.numbers,
                                    tunedFacts.numbers};
        pair.maps =
            mapsOf(*definition, keep, original, tuned, originalPlaces, tunedPlaces, compared);
        if (findsMaps)
            pair.found = compareFoundMaps(original, tuned, originalPlaces, tunedPlaces, definition);
    } catch (const IoError& error) {
        pair.maps = failedMaps(error);
    }
    return pair;
}

} // namespace

PairComparison comparePair(const FirmwareFacts& originalFacts, KeptFile& original,
                           const FirmwareFacts& tunedFacts, KeptFile& tuned,
                           const maps::MapDefinition* definition, std::stop_token stop,
                           maps::MapComparison keep) {
    std::optional<MemoryInput> originalMemory;
    std::optional<MemoryInput> tunedMemory;
    FileDifference difference;
    try {
        difference =
            compareFiles(readingOf(original, originalMemory), original.size,
                         readingOf(tuned, tunedMemory), tuned.size, nullptr, nullptr, stop);
    } catch (const ComparedFileError& error) {
        PairComparison pair;
        pair.verdict = verdictOf(originalFacts, tunedFacts);
        pair.failure = error;
        return pair;
    }
    return comparisonOf(originalFacts, tunedFacts, std::move(difference), definition, keep,
                        [&] { return std::pair(wholeBytesOf(original), wholeBytesOf(tuned)); });
}

namespace {

// One of the two files of readAndComparePair as it is opened: held in
// memory as it is read where it is small enough.
struct OpenedFile {
    std::unique_ptr<InputFile> file;
    std::int64_t size = 0;
    std::unique_ptr<HeldFile> held;

    InputFile& reading() const { return held ? *held : *file; }
};

OpenedFile openCompared(FileSystem& files, const std::string& path, ComparedFile which,
                        std::int64_t holdUpTo) {
    return onComparedFile(which, [&] {
        OpenedFile opened;
        opened.file = files.openForReading(path);
        opened.size = opened.file->size();
        if (opened.size >= 1 && opened.size <= holdUpTo)
            opened.held = std::make_unique<HeldFile>(*opened.file, opened.size, holdUpTo);
        return opened;
    });
}

// The check of the checksums of a file held whole; a larger one is none
// that the check concerns. The file is closed.
Me7ChecksumReport checkAndClose(OpenedFile& opened, ComparedFile which) {
    return onComparedFile(which, [&] {
        // Past the shorter file's end the comparison read only what the
        // longer one's scan wanted: the rest is read here.
        Me7ChecksumReport checked = opened.held && opened.size <= largestMe7ImageSize
                                        ? checkMe7Image(opened.held->whole())
                                        : Me7ChecksumReport{};
        opened.file->close();
        return checked;
    });
}

ReadSide sideOf(const std::string& path, ScanResult found, Me7ChecksumReport checksums) {
    FirmwareFacts facts = factsOf(found, std::move(checksums));
    return {path, std::move(found), std::move(facts), std::nullopt};
}

// Both files, opened, read in one pass.
PairReading readBoth(OpenedFile& original, OpenedFile& tuned, const std::string& originalPath,
                     const std::string& tunedPath, std::span<const ControlUnitType> types,
                     const maps::MapDefinition* definition, maps::MapComparison keep,
                     std::stop_token stop) {
    BlockScan originalScan(original.reading(), original.size, types);
    BlockScan tunedScan(tuned.reading(), tuned.size, types);
    originalScan.readNumbers();
    tunedScan.readNumbers();
    FileDifference difference = compareFiles(original.reading(), original.size, tuned.reading(),
                                             tuned.size, &originalScan, &tunedScan, stop);
    PairReading reading;
    reading.original = sideOf(originalPath, originalScan.takeResult(),
                              checkAndClose(original, ComparedFile::Original));
    reading.tuned =
        sideOf(tunedPath, tunedScan.takeResult(), checkAndClose(tuned, ComparedFile::Tuned));
    reading.comparison = comparisonOf(
        reading.original.facts, reading.tuned.facts, std::move(difference), definition, keep, [&] {
            if (!original.held || !tuned.held)
                throw IoError::tooLargeToHold();
            return std::pair(original.held->whole(), tuned.held->whole());
        });
    return reading;
}

// The file whose partner failed, read on its own: through its opening when
// it was opened before the partner failed. Its own failure is told as the
// partner's is.
ReadSide readAlone(FileSystem& files, const std::string& path, ComparedFile which,
                   std::optional<OpenedFile>& opened, std::span<const ControlUnitType> types) {
    try {
        if (!opened)
            opened = openCompared(files, path, which, HeldFile::largestSize);
        FileReading read = scanAndCheckFile(opened->reading(), opened->size, types);
        opened->file->close();
        return sideOf(path, std::move(read.found), std::move(read.checksums));
    } catch (const IoError& error) {
        return {path, {}, {}, IoError(error)};
    }
}

} // namespace

PairReading readAndComparePair(FileSystem& files, const std::string& originalPath,
                               const std::string& tunedPath, std::span<const ControlUnitType> types,
                               const maps::MapDefinition* definition, maps::MapComparison keep,
                               std::stop_token stop) {
    const std::int64_t holdUpTo = definition ? largestFileWithMaps : largestFileWithFoundMaps;
    std::optional<OpenedFile> original;
    std::optional<OpenedFile> tuned;
    try {
        original = openCompared(files, originalPath, ComparedFile::Original, holdUpTo);
        tuned = openCompared(files, tunedPath, ComparedFile::Tuned, holdUpTo);
        return readBoth(*original, *tuned, originalPath, tunedPath, types, definition, keep,
                        std::move(stop));
    } catch (const ComparedFileError& error) {
        PairReading reading;
        if (error.file() == ComparedFile::Original) {
            reading.original = {originalPath, {}, {}, IoError(error)};
            reading.tuned = readAlone(files, tunedPath, ComparedFile::Tuned, tuned, types);
        } else {
            reading.original =
                readAlone(files, originalPath, ComparedFile::Original, original, types);
            reading.tuned = {tunedPath, {}, {}, IoError(error)};
        }
        return reading;
    }
}

} // namespace kvarnol
