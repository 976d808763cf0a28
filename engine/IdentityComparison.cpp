#include "engine/IdentityComparison.h"

namespace kvarnol {

namespace {

std::vector<IdentityPart> differingParts(const FileIdentity& original, const FileIdentity& tuned) {
    std::vector<IdentityPart> parts;
    if (original.type != tuned.type) // none and none are equal
        parts.push_back(IdentityPart::Type);
    if (original.lines != tuned.lines)
        parts.push_back(IdentityPart::Identification);
    for (const FirmwareNumberField& field : firmwareNumberFields)
        if (original.numbers.*field.value != tuned.numbers.*field.value)
            parts.push_back(field.part);
    return parts;
}

} // namespace

IdentityVerdict compareIdentities(const FileIdentity& original, const FileIdentity& tuned) {
    return {.differing = differingParts(original, tuned), .tunedChecksums = tuned.checksums};
}

} // namespace kvarnol
