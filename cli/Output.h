#pragma once

#include "Identify.h"

#include <ostream>

namespace kvarnol::cli {

// For a person: "FILE: TYPE" and one indented "@POSITION  TEXT" line per
// identification, or "FILE: no identification found"; a failed file goes to
// `errors` as "FILE: error: MESSAGE".
void printPlain(const FileReport& report, std::ostream& out, std::ostream& errors);

// For scripts: the report as one JSON object on one line.
void printJson(const FileReport& report, std::ostream& out);

} // namespace kvarnol::cli
