#include "Verdict.h"

#include "Texts.h"

namespace kvarnol {

namespace {

constexpr std::string_view checksumsFail = "kontrolní součty souboru 2 jsou chybné";

} // namespace

FileIdentity identityOf(const PanelFindings& findings) {
    FileIdentity identity;
    if (!findings.lines.empty())
        identity.type = findings.typeId;
    identity.lines = findings.lines;
    if (findings.details) {
        identity.numbers = findings.details->numbers;
        identity.checksums = findings.details->checksums.verdict();
    }
    return identity;
}

std::optional<IdentityVerdict> verdictOfThePanels(const SearchState& state) {
    if (!state.upperFindings.details || !state.lowerFindings.details)
        return std::nullopt;
    return compareIdentities(identityOf(state.upperFindings), identityOf(state.lowerFindings));
}

std::string verdictText(const IdentityVerdict& verdict) {
    if (verdict.differing.empty())
        return verdict.tunedChecksumsFail()
                   ? "Identifikace se shodují, ale " + std::string(checksumsFail) + "."
                   : "Identifikace se shodují.";
    std::string text = "Identifikace se liší: ";
    for (std::size_t i = 0; i < verdict.differing.size(); ++i)
        text += std::string(i == 0 ? "" : ", ") + std::string(partName(verdict.differing[i]));
    if (verdict.tunedChecksumsFail())
        text += "; " + std::string(checksumsFail);
    return text + ".";
}

} // namespace kvarnol
