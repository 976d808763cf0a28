#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kvarnol::cli {

// A field as RFC 4180 writes it: as it is, or in double quotes with each
// double quote inside doubled when it holds a comma, a double quote, CR or LF.
std::string csvField(std::string_view text);

// One record: the fields separated by commas, ended by CR LF.
void writeCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

} // namespace kvarnol::cli
