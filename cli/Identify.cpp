#include "cli/Identify.h"
#include "engine/FileLayer.h"
#include "engine/FileReading.h"
#include "engine/IoError.h"

#include <exception>

namespace kvarnol::cli {

namespace {

TypeFinding findingOf(const TypeMatches& found) {
    TypeFinding finding{found.type, {}};
    for (const Match& match : found.matches)
        finding.identifications.push_back({match});
    return finding;
}

void addEvidence(InputFile& file, std::int64_t size, int contextBytes,
                 std::vector<TypeFinding>& findings) {
    for (TypeFinding& finding : findings)
        for (Identification& identification : finding.identifications)
            identification.evidence =
                readEvidence(file, size, identification.match.markerPosition, contextBytes);
}

} // namespace

std::string reasonOf(const std::exception& error) {
    if (const auto* ioError = dynamic_cast<const IoError*>(&error))
        return ioError->reason();
    return error.what();
}

std::span<const ControlUnitType> typesToScanFor(const IdentifyOptions& options) {
    if (options.types == IdentifyOptions::Types::Chosen)
        return {options.chosen, 1};
    return typesInRetryOrder;
}

std::vector<TypeFinding> findingsOf(const std::vector<TypeMatches>& found,
                                    const IdentifyOptions& options) {
    std::vector<TypeFinding> findings;
    if (options.types == IdentifyOptions::Types::FirstOfAll) {
        if (const TypeMatches* first = firstTypeThatYields(found))
            findings.push_back(findingOf(*first));
        return findings;
    }
    for (const TypeMatches& yielded : everyTypeThatYields(found))
        findings.push_back(findingOf(yielded));
    return findings;
}

FileReport identify(const std::string& path, const IdentifyOptions& options) {
    try {
        SystemFileSystem files;
        const auto file = files.openForReading(path);
        const std::int64_t size = file->size();
        FileReading read = scanAndCheckFile(*file, size, typesToScanFor(options));
        std::vector<TypeFinding> findings = findingsOf(read.found.matches, options);
        if (options.contextBytes)
            addEvidence(*file, size, *options.contextBytes, findings);
        file->close();
        return {.path = path,
                .findings = std::move(findings),
                .numbers = std::move(read.found.numbers),
                .checksums = std::move(read.checksums)};
    } catch (const std::exception& error) { // IoError, and anything unforeseen alike
        return {.path = path, .error = reasonOf(error)};
    }
}

} // namespace kvarnol::cli
