#pragma once

#include "cli/Identify.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>

namespace kvarnol::cli {

enum class OutputFormat { Plain, Json, Csv };

// The JSON object of a file: with one type, {"file", "type", "type_id",
// "identifications", "positions"}; with every type, {"file", "types": [...]}
// and the last four keys in each item of "types".
enum class JsonShape { OneType, EveryType };

// Writes the reports of files one after the other, each as soon as it comes.
class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    virtual void write(const FileReport& report) = 0;
};

struct OutputOptions {
    OutputFormat format = OutputFormat::Plain;
    JsonShape jsonShape = JsonShape::OneType;
    bool evidence = false; // CSV: the columns of the evidence
    // Plain: each failing checksum's range under the checksums' line.
    bool checksumRanges = false;
    // Plain output and error messages: file names go to a terminal, and are
    // shown as nameForTerminal() says.
    bool outIsTerminal = false;
    bool errorsIsTerminal = false;
};

// Reports go to `out`; failed files go to `errors` in plain and CSV output,
// to `out` in JSON.
std::unique_ptr<ReportWriter> makeReportWriter(const OutputOptions& options, std::ostream& out,
                                               std::ostream& errors);

// The numbers of a file on one line, the hardware and software number
// after "HW" and "SW", the others as they are, absent ones left out, two
// blanks between them: "HW 0261207436  SW 1037362287  06A906032HJ  1.8L
// R4/5VT  0002".
std::string numbersLine(const FirmwareNumbers& numbers);

// The numbers as a JSON object, each a string or null.
nlohmann::ordered_json numbersJson(const FirmwareNumbers& numbers);

// The report as its JSON object.
nlohmann::ordered_json toJson(const FileReport& report, JsonShape shape);

// One line of JSON; bytes of a path that are no UTF-8 become U+FFFD.
std::string jsonLine(const nlohmann::ordered_json& object);

// "FILE: error: MESSAGE", as a failed file is told in plain and CSV output.
void printError(const FileReport& report, std::ostream& errors, bool toTerminal);

} // namespace kvarnol::cli
