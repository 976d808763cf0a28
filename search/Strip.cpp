#include "search/Strip.h"

#include "search/Texts.h"

namespace kvarnol {

namespace {

// What the strip calls each structure that may be missing.
std::string_view structureName(Me7Structure structure) {
    switch (structure) {
    case Me7Structure::Boot:
        return "boot";
    case Me7Structure::Multipoint:
        return "multipoint";
    case Me7Structure::MainProgram:
        return "hlavní program";
    case Me7Structure::MainData:
        return "hlavní data";
    case Me7Structure::RsaSignature:
        break;
    }
    return "podpis RSA";
}

// "hlavní data, podpis RSA"
std::string structureNames(const std::vector<Me7Structure>& structures) {
    std::string names;
    for (const Me7Structure structure : structures)
        names += std::string(names.empty() ? "" : ", ") + std::string(structureName(structure));
    return names;
}

std::string checksumsState(const Me7ChecksumReport& report) {
    const std::string checked = std::to_string(report.checked);
    switch (report.verdict()) {
    case Me7Verdict::NotChecked:
        return "nekontrolováno";
    case Me7Verdict::Valid:
        return "v pořádku (" + checked + ")";
    case Me7Verdict::Incomplete:
        return "v pořádku (" + checked + "), nenalezeno: " + structureNames(report.notFound);
    case Me7Verdict::Failed:
        break;
    }
    return std::to_string(report.failures.size()) + " z " + checked + " chybné";
}

Tone checksumsTone(const Me7ChecksumReport& report) {
    switch (report.verdict()) {
    case Me7Verdict::Failed:
        return Tone::Warning;
    case Me7Verdict::Incomplete:
        return Tone::Caution;
    case Me7Verdict::NotChecked:
    case Me7Verdict::Valid:
        break;
    }
    return Tone::Plain;
}

} // namespace

StripFileRows stripRowsOf(Panel panel, const FileDetails& details,
                          const FileDetails* markedAgainst) {
    StripFileRows rows;
    rows.shown = true;
    rows.caption = panel == Panel::Upper ? "Soubor 1:" : "Soubor 2:";
    if (details.unreadable) {
        rows.numbersNote = "čísla a kontrolní součty nelze přečíst: " + *details.unreadable;
        return rows;
    }
    const bool otherReadable = markedAgainst && !markedAgainst->unreadable;
    for (const FirmwareNumberField& field : firmwareNumberFields) {
        const auto& number = details.numbers.*field.value;
        if (!number)
            continue;
        rows.numbers.push_back(
            {.caption = std::string(numberCaption(field)),
             .value = *number,
             .differs = otherReadable && number != markedAgainst->numbers.*field.value});
    }
    if (rows.numbers.empty())
        rows.numbersNote = "čísla nenalezena";
    rows.checksumsCaption = "Kontrolní součty: ";
    rows.checksumsState = checksumsState(details.checksums);
    rows.checksumsTone = checksumsTone(details.checksums);
    return rows;
}

std::string byteDifferenceText(const FileDifference& difference) {
    std::string text = difference.identical()
                           ? "Soubory jsou shodné bajt po bajtu."
                           : "Rozdílné bajty: " + std::to_string(difference.differingBytes) +
                                 ", úseky: " + std::to_string(difference.rangeCount);
    if (difference.rangesCut())
        text += " (vyznačeno prvních " + std::to_string(difference.ranges.size()) + ")";
    if (difference.originalSize != difference.tunedSize)
        text += " (velikosti " + std::to_string(difference.originalSize) + " a " +
                std::to_string(difference.tunedSize) + " B)";
    return text;
}

std::string notComparedText(const std::string& reason) {
    return "Soubory nelze porovnat: " + reason;
}

} // namespace kvarnol
