/*
 * Words the result of an ME7 checksum check for people and for scripts. Each public function takes
 * a finished report or its verdict and changes nothing: the summary and the verdict text give one
 * phrase, the failure lines go into detail, and the JSON carries the same facts under fixed ids. A
 * report that was not checked gives an empty summary, a verdict that says so, or null. Structures
 * that were not found are named along with the counts, so that a partial check does not read as a
 * full one.
 */
#include "cli/Checksums.h"
#include "cli/Differences.h"

#include <cstdio>

namespace kvarnol::cli {

namespace {

std::string hexValue(std::uint32_t value) {
    // The longest text is "0xFFFFFFFF", 10 characters and the terminator, so 16 bytes are enough.
    // There is no padding: 0x1A2B stays "0x1A2B".
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// These ids go into the JSON only; the text output words the faults in sumFailureText and
// signatureFailureText. A value that is no enumerator gives an empty id.
std::string_view faultId(Me7Fault fault) {
    switch (fault) {
    case Me7Fault::WrongValue:
        return "wrong-value";
    case Me7Fault::BrokenComplement:
        return "broken-complement";
    case Me7Fault::OutsideFile:
        return "outside-file";
    case Me7Fault::UnusableKey:
        return "unusable-key";
    }
    return {};
}

// What a person calls each structure that may be missing.
std::string_view structureName(Me7Structure structure) {
    switch (structure) {
    case Me7Structure::Boot:
        return "boot sector sums";
    case Me7Structure::Multipoint:
        return "multipoint table";
    case Me7Structure::MainProgram:
        return "main program sum";
    case Me7Structure::MainData:
        return "main data CRC or sum";
    case Me7Structure::RsaSignature:
        break;
    }
    return "RSA signature";
}

// "; not found: main data CRC or sum, RSA signature", after `separator`,
// or nothing.
std::string notFoundText(const Me7ChecksumReport& report, std::string_view separator = "; ") {
    // `separator` goes in front of the first name only, later ones follow a comma. With ", " and
    // two structures missing this gives ", not found: boot sector sums, multipoint table"; with
    // none missing it stays empty, which checksumSummary tests for.
    std::string text;
    for (const Me7Structure structure : report.notFound)
        text += (text.empty() ? std::string(separator) + "not found: " : std::string(", ")) +
                std::string(structureName(structure));
    return text;
}

std::string valueOrWhyNot(const std::optional<std::uint32_t>& value, std::string_view whyNot) {
    return value ? hexValue(*value) : std::string(whyNot);
}

// " at 0x0AB6A0", or nothing where the image does not tell.
std::string storedAtText(const Me7ChecksumFailure& failure) {
    // `storedAt` counts from 1 and the text shows offsets from 0, hence the 1 taken off: a stored
    // 0x0AB6A1 is shown as 0x0AB6A0. checksumsJson writes the number unshifted.
    return failure.storedAt ? " at " + hexOffset(*failure.storedAt - 1) : std::string();
}

// A sum's or a CRC's fault and its values.
std::string sumFailureText(const Me7ChecksumFailure& failure) {
    // A plain wrong value gets no prefix, as the stored and computed values beside each other
    // already show it. Either value may be absent and then reads "none".
    std::string text;
    if (failure.fault == Me7Fault::OutsideFile)
        text += "past the end of the file  ";
    else if (failure.fault == Me7Fault::BrokenComplement)
        text += "its complement is wrong  ";
    return text + "stored " + valueOrWhyNot(failure.stored, "none") + storedAtText(failure) +
           "  computed " + valueOrWhyNot(failure.computed, "none");
}

// The signature's 128 bytes are not shown; what is wrong with it is.
std::string signatureFailureText(const Me7ChecksumFailure& failure) {
    switch (failure.fault) {
    case Me7Fault::UnusableKey:
        return "its key cannot sign";
    case Me7Fault::OutsideFile:
        return "past the end of the file";
    case Me7Fault::WrongValue:
    case Me7Fault::BrokenComplement:
        break;
    }
    return "the signature" + storedAtText(failure) + " does not sign the data's MD5";
}

} // namespace

std::string checksumSummary(const Me7ChecksumReport& report) {
    if (!report.wasChecked())
        return {};
    const std::string checked = std::to_string(report.checked);
    const std::string notFound = notFoundText(report);
    // Failures are told first, and missing structures are added after them: "ME7: 3 of 70 fail;
    // not found: RSA signature".
    if (!report.failures.empty())
        return "ME7: " + std::to_string(report.failures.size()) + " of " + checked + " fail" +
               notFound;
    // "all valid" needs both no failure and nothing missing; otherwise only the sums that were
    // found can be vouched for, so it says "none fails".
    return "ME7: " + checked + " checked, " + (notFound.empty() ? "all valid" : "none fails") +
           notFound;
}

std::string checksumVerdictText(const Me7ChecksumReport& report) {
    const std::string checked = std::to_string(report.checked);
    // Unlike checksumSummary, this follows the report's own verdict() and has words for a file
    // that was not checked.
    switch (report.verdict()) {
    case Me7Verdict::NotChecked:
        return "not checked (no check for this kind of file)";
    case Me7Verdict::Valid:
        return "valid (" + checked + ")";
    case Me7Verdict::Incomplete:
        // A comma joins the missing structures here, while the Failed case uses a semicolon to set
        // them apart from the count of failures.
        return "incomplete: " + checked + " valid" + notFoundText(report, ", ");
    case Me7Verdict::Failed:
        return std::to_string(report.failures.size()) + " of " + checked + " fail" +
               notFoundText(report, "; ");
    }
    return {};
}

// Keeps the order of the report's failures. The signature takes its own wording because
// sumFailureText prints 32-bit values, which a signature does not have.
std::vector<std::string> checksumFailureLines(const Me7ChecksumReport& report) {
    std::vector<std::string> lines;
    for (const Me7ChecksumFailure& failure : report.failures)
        lines.push_back(
            std::string(me7ChecksumKindId(failure.kind)) + "  " + hexRange(failure.range) + "  " +
            (failure.kind == Me7ChecksumKind::RsaSignature ? signatureFailureText(failure)
                                                           : sumFailureText(failure)));
    return lines;
}

nlohmann::ordered_json checksumsJson(const Me7ChecksumReport& report) {
    using nlohmann::ordered_json;
    if (!report.wasChecked())
        return nullptr;
    ordered_json object;
    object["kind"] = "me7";
    // Set to an array before anything is added, so that an empty list is written as [] and not as
    // null; the same holds for "not_found" and "failed".
    object["kinds"] = ordered_json::array();
    for (const Me7ChecksumKind kind : report.kindsFound)
        object["kinds"].push_back(me7ChecksumKindId(kind));
    object["checked"] = report.checked;
    object["errors"] = report.failures.size();
    object["not_found"] = ordered_json::array();
    for (const Me7Structure structure : report.notFound)
        object["not_found"].push_back(me7StructureId(structure));
    object["failed"] = ordered_json::array();
    for (const Me7ChecksumFailure& failure : report.failures) {
        ordered_json item;
        item["kind"] = me7ChecksumKindId(failure.kind);
        item["fault"] = faultId(failure.fault);
        // The range is written as the report holds it, while checksumFailureLines shows it as
        // hexadecimal offsets.
        item["first"] = failure.range.first;
        item["last"] = failure.range.last;
        // Checksum values are hexadecimal strings such as "0x1A2B", but "stored_at" is a number.
        // Absent ones become null, so each failure has the same seven keys.
        item["stored"] = failure.stored ? ordered_json(hexValue(*failure.stored)) : nullptr;
        item["stored_at"] = failure.storedAt ? ordered_json(*failure.storedAt) : nullptr;
        item["computed"] = failure.computed ? ordered_json(hexValue(*failure.computed)) : nullptr;
        object["failed"].push_back(std::move(item));
    }
    return object;
}

// NotChecked shares the final return with any value that is no enumerator, so a script never gets
// an empty id.
std::string_view checksumVerdictId(Me7Verdict verdict) {
    switch (verdict) {
    case Me7Verdict::Valid:
        return "valid";
    case Me7Verdict::Incomplete:
        return "incomplete";
    case Me7Verdict::Failed:
        return "failed";
    case Me7Verdict::NotChecked:
        break;
    }
    return "not-checked";
}

} // namespace kvarnol::cli
