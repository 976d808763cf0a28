#include "IdentityComparison.h"

namespace kvarnol {

namespace {

constexpr IdentityPart numberPart(const FirmwareNumberField& field) {
    if (field.value == &FirmwareNumbers::hardware)
        return IdentityPart::Hardware;
    if (field.value == &FirmwareNumbers::software)
        return IdentityPart::Software;
    if (field.value == &FirmwareNumbers::part)
        return IdentityPart::Part;
    if (field.value == &FirmwareNumbers::component)
        return IdentityPart::Component;
    return IdentityPart::Version;
}

std::vector<IdentityPart> differingParts(const FileIdentity& original, const FileIdentity& tuned) {
    std::vector<IdentityPart> parts;
    if (original.type != tuned.type) // none and none are equal
        parts.push_back(IdentityPart::Type);
    if (original.lines != tuned.lines)
        parts.push_back(IdentityPart::Identification);
    for (const FirmwareNumberField& field : firmwareNumberFields)
        if (original.numbers.*field.value != tuned.numbers.*field.value)
            parts.push_back(numberPart(field));
    return parts;
}

} // namespace

IdentityVerdict compareIdentities(const FileIdentity& original, const FileIdentity& tuned) {
    return {.differing = differingParts(original, tuned),
            .tunedChecksumsFail = tuned.checksumsValid == false};
}

} // namespace kvarnol
