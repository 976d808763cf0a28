#include "Output.h"
#include "ControlUnitProfile.h"

#include <nlohmann/json.hpp>

namespace kvarnol::cli {

namespace {

std::string_view itemText(int row) {
    return ControlUnitProfiles.at(static_cast<std::size_t>(row)).ItemText;
}

// ordered_json keeps the keys in the order they are written here.
nlohmann::ordered_json toJson(const FileReport& report) {
    nlohmann::ordered_json object;
    object["file"] = report.path;
    if (report.error) {
        object["error"] = *report.error;
        return object;
    }
    object["type"] = report.typeRow ? nlohmann::ordered_json(itemText(*report.typeRow)) : nullptr;
    object["identifications"] = nlohmann::ordered_json::array();
    object["positions"] = nlohmann::ordered_json::array();
    for (const Identification& identification : report.identifications) {
        object["identifications"].push_back(identification.text);
        object["positions"].push_back(identification.position);
    }
    return object;
}

} // namespace

void printPlain(const FileReport& report, std::ostream& out, std::ostream& errors) {
    if (report.error) {
        errors << report.path << ": error: " << *report.error << '\n';
        return;
    }
    if (!report.typeRow) {
        out << report.path << ": no identification found\n";
        return;
    }
    out << report.path << ": " << itemText(*report.typeRow) << '\n';
    for (const Identification& identification : report.identifications)
        out << "  @" << identification.position << "  " << identification.text << '\n';
}

void printJson(const FileReport& report, std::ostream& out) {
    // A Linux path is a string of bytes and need not be valid UTF-8, which
    // JSON text must be: such bytes are replaced by U+FFFD instead of
    // making dump() throw.
    out << toJson(report).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << '\n';
}

} // namespace kvarnol::cli
