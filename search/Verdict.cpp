#include "search/Verdict.h"

#include "search/Texts.h"

namespace kvarnol {

namespace {

// What the lower file's checksums add to the verdict; nothing where they
// hold.
std::string_view checksumsClause(Me7Verdict checksums) {
    switch (checksums) {
    case Me7Verdict::Failed:
        return "kontrolní součty souboru 2 jsou chybné";
    case Me7Verdict::NotChecked:
        return "kontrolní součty souboru 2 nebyly ověřeny";
    case Me7Verdict::Incomplete:
        return "kontrolní součty souboru 2 nebyly ověřeny všechny";
    case Me7Verdict::Valid:
        break;
    }
    return {};
}

} // namespace

FirmwareFacts factsOf(const PanelFindings& findings) {
    FirmwareFacts facts{.typeId = findings.typeId, .identifications = findings.matches};
    if (findings.details) {
        facts.numbers = findings.details->numbers;
        facts.numberPlaces = findings.details->numberPlaces;
        facts.checksums = findings.details->checksums;
    }
    return facts;
}

std::string verdictText(const IdentityVerdict& verdict) {
    const std::string checksums(checksumsClause(verdict.tunedChecksums));
    if (verdict.differing.empty())
        return checksums.empty() ? "Identifikace se shodují."
                                 : "Identifikace se shodují, ale " + checksums + ".";
    std::string text = "Identifikace se liší: ";
    for (std::size_t i = 0; i < verdict.differing.size(); ++i)
        text += std::string(i == 0 ? "" : ", ") + std::string(partName(verdict.differing[i]));
    if (!checksums.empty())
        text += "; " + checksums;
    return text + ".";
}

Tone verdictTone(const IdentityVerdict& verdict) {
    if (!verdict.agree())
        return Tone::Warning;
    return verdict.tunedChecksums == Me7Verdict::Valid ? Tone::Agreement : Tone::Caution;
}

} // namespace kvarnol
