/*
 * Condenses a scan result and its checksum report into one FirmwareFacts value, from which the
 * identity to compare and the known places are later derived without another look at the file.
 */
#include "comparison/FirmwareFacts.h"

namespace kvarnol {

FirmwareFacts factsOf(const ScanResult& found, Me7ChecksumReport checksums) {
    FirmwareFacts facts;
    if (const TypeMatches* yielded = firstTypeThatYields(found.matches)) {
        facts.typeId = std::string(yielded->type.id);
        facts.identifications = yielded->matches;
    }
    facts.numbers = found.numbers;
    facts.numberPlaces = found.numberPlaces;
    facts.checksums = std::move(checksums);
    return facts;
}

FileIdentity identityOf(const FirmwareFacts& facts) {
    FileIdentity identity;
    // The type goes with the identifications that prove it, so without them it is left unset.
    if (!facts.identifications.empty())
        identity.type = facts.typeId;
    for (const Match& match : facts.identifications)
        identity.lines.push_back(match.text);
    identity.numbers = facts.numbers;
    identity.checksums = facts.checksums.verdict();
    return identity;
}

std::vector<KnownPlace> placesOf(const FirmwareFacts& facts) {
    return knownPlaces(facts.identifications, facts.numberPlaces, facts.checksums.storedValues);
}

} // namespace kvarnol
