#include "Checksums.h"
#include "Differences.h"

#include <cstdio>

namespace kvarnol::cli {

namespace {

std::string hexValue(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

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

std::string valueOrWhyNot(const std::optional<std::uint32_t>& value, std::string_view whyNot) {
    return value ? hexValue(*value) : std::string(whyNot);
}

} // namespace

std::string checksumSummary(const Me7ChecksumReport& report) {
    if (!report.wasChecked())
        return {};
    const std::string checked = std::to_string(report.checked);
    if (report.failures.empty())
        return "ME7: " + checked + " checked, all valid";
    return "ME7: " + std::to_string(report.failures.size()) + " of " + checked + " fail";
}

std::vector<std::string> checksumFailureLines(const Me7ChecksumReport& report) {
    std::vector<std::string> lines;
    for (const Me7ChecksumFailure& failure : report.failures) {
        std::string line = std::string(me7ChecksumKindId(failure.kind)) + "  " +
                           hexRange({failure.first, failure.last});
        if (failure.fault == Me7Fault::OutsideFile)
            line += "  past the end of the file";
        else if (failure.fault == Me7Fault::BrokenComplement)
            line += "  its complement is wrong";
        line += "  stored " + valueOrWhyNot(failure.stored, "none");
        if (failure.storedAt)
            line += " at " + hexOffset(*failure.storedAt - 1);
        line += "  computed " + valueOrWhyNot(failure.computed, "none");
        lines.push_back(std::move(line));
    }
    return lines;
}

nlohmann::ordered_json checksumsJson(const Me7ChecksumReport& report) {
    using nlohmann::ordered_json;
    if (!report.wasChecked())
        return nullptr;
    ordered_json object;
    object["kind"] = "me7";
    object["kinds"] = ordered_json::array();
    for (const Me7ChecksumKind kind : report.kindsFound)
        object["kinds"].push_back(me7ChecksumKindId(kind));
    object["checked"] = report.checked;
    object["errors"] = report.failures.size();
    object["failed"] = ordered_json::array();
    for (const Me7ChecksumFailure& failure : report.failures) {
        ordered_json item;
        item["kind"] = me7ChecksumKindId(failure.kind);
        item["fault"] = faultId(failure.fault);
        item["first"] = failure.first;
        item["last"] = failure.last;
        item["stored"] = failure.stored ? ordered_json(hexValue(*failure.stored)) : nullptr;
        item["stored_at"] = failure.storedAt ? ordered_json(*failure.storedAt) : nullptr;
        item["computed"] = failure.computed ? ordered_json(hexValue(*failure.computed)) : nullptr;
        object["failed"].push_back(std::move(item));
    }
    return object;
}

} // namespace kvarnol::cli
