#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// `markers` set into zero bytes at the given 0-based offsets.
inline std::string
fileWithMarkersAt(std::size_t size,
                  const std::vector<std::pair<std::size_t, std::string>>& markers) {
    std::string bytes(size, '\0');
    for (const auto& [offset, marker] : markers)
        bytes.replace(offset, marker.size(), marker);
    return bytes;
}

// The JSON objects of the tool's output, one a line.
inline std::vector<nlohmann::ordered_json> jsonLines(const std::string& out) {
    std::vector<nlohmann::ordered_json> objects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::ordered_json::parse(line));
    return objects;
}
