#include "cli/FindMaps.h"

#include "cli/Differences.h"
#include "cli/FileWalk.h"
#include "cli/Platform.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"
#include "engine/MapFinder.h"

#include <iostream>

namespace kvarnol::cli {

namespace {

std::string cellSize(const FoundMap& map) {
    std::string size = std::to_string(map.cellBytes * 8) + " bit";
    if (map.cellBytes > 1 && map.order == ByteOrder::bigEndian)
        size += " big-endian";
    return size;
}

std::string axesText(const FoundMap& map) {
    std::vector<std::string> axes;
    for (const auto& axis : {map.columnAxis, map.rowAxis})
        if (axis)
            axes.push_back(hexOffset(static_cast<std::int64_t>(axis->firstValue)));
    if (axes.empty())
        return {};
    if (axes.size() == 1)
        return "  axis " + axes[0];
    return "  axes " + axes[0] + ", " + axes[1];
}

nlohmann::ordered_json positionOf(const std::optional<FoundAxis>& axis) {
    return axis ? nlohmann::ordered_json(axis->firstValue + 1) : nlohmann::ordered_json();
}

void printReport(const FoundMapsReport& report, std::ostream& out, bool toTerminal) {
    const std::string name = toTerminal ? nameForTerminal(report.path) : report.path;
    const std::size_t count = report.maps.size();
    out << name << ": " << count << (count == 1 ? " map" : " maps") << " found\n";
    for (const FoundMap& map : report.maps)
        out << "  " << foundMapLine(map) << '\n';
}

nlohmann::ordered_json reportJson(const FoundMapsReport& report) {
    nlohmann::ordered_json object;
    object["file"] = report.path;
    if (report.error) {
        object["error"] = *report.error;
        return object;
    }
    object["found_maps"] = nlohmann::ordered_json::array();
    for (const FoundMap& map : report.maps)
        object["found_maps"].push_back(toJson(map));
    return object;
}

} // namespace

FoundMapsReport findMapsOf(FileSystem& files, const std::string& path) {
    if (files.isFolder(path))
        return {.path = path, .error = std::string(folderNotWalked)};
    try {
        const auto file = files.openForReading(path);
        FoundMapsReport report{.path = path, .maps = findMapsInFile(*file)};
        file->close();
        return report;
    } catch (const std::exception& error) {
        return {.path = path, .error = reasonOf(error)};
    }
}

std::string foundMapLine(const FoundMap& map) {
    return hexOffset(static_cast<std::int64_t>(map.firstCell)) + "  " + std::to_string(map.rows) +
           " × " + std::to_string(map.columns) + "  " + cellSize(map) + axesText(map);
}

nlohmann::ordered_json toJson(const FoundMap& map) {
    nlohmann::ordered_json object;
    object["first"] = map.firstCell + 1;
    object["last"] = map.lastByte() + 1;
    object["rows"] = map.rows;
    object["cols"] = map.columns;
    object["cell_bits"] = map.cellBytes * 8;
    object["byte_order"] = map.order == ByteOrder::bigEndian ? "big-endian" : "little-endian";
    object["x_axis"] = positionOf(map.columnAxis);
    object["y_axis"] = positionOf(map.rowAxis);
    return object;
}

ExitStatus runFindMaps(const std::vector<std::string>& paths, OutputFormat format) {
    SystemFileSystem files;
    ExitStatus status = Success;
    for (const std::string& path : paths) {
        const FoundMapsReport report = findMapsOf(files, path);
        if (report.error) {
            status = UsageErrorOrFailure;
        } else if (report.maps.empty() && status == Success) {
            status = NotEverythingIdentified;
        }
        if (format == OutputFormat::Json) {
            std::cout << jsonLine(reportJson(report)) << '\n';
        } else if (report.error) {
            std::cout.flush();
            std::cerr << (standardErrorIsTerminal() ? nameForTerminal(path) : path)
                      << ": error: " << *report.error << '\n';
        } else {
            printReport(report, std::cout, standardOutputIsTerminal());
        }
    }
    return standardOutputWritten() ? status : UsageErrorOrFailure;
}

} // namespace kvarnol::cli
