#include "Strip.h"

#include "Texts.h"

namespace kvarnol {

namespace {

std::string checksumsState(const Me7ChecksumReport& report) {
    if (!report.wasChecked())
        return "nekontrolováno";
    if (report.failures.empty())
        return "v pořádku (" + std::to_string(report.checked) + ")";
    return std::to_string(report.failures.size()) + " z " + std::to_string(report.checked) +
           " chybné";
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
    rows.checksumsFail = details.checksums.wasChecked() && !details.checksums.failures.empty();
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
