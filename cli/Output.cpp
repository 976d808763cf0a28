#include "cli/Output.h"
#include "cli/Checksums.h"
#include "cli/Csv.h"
#include "cli/TerminalText.h"

namespace kvarnol::cli {

namespace {

using nlohmann::ordered_json; // keeps the keys in the order they are written

ordered_json evidenceJson(const Match& match, const Evidence& evidence) {
    ordered_json object;
    object["window_first"] = match.window.first;
    object["window_last"] = match.window.last;
    object["dump_first"] = evidence.dumpFirst;
    object["dump"] = hexBytes(evidence.bytes);
    return object;
}

// "type", "type_id", "identifications", "positions" and, with evidence, "context".
void addFinding(ordered_json& object, const TypeFinding* finding) {
    object["type"] = finding ? ordered_json(finding->type.displayName) : nullptr;
    object["type_id"] = finding ? ordered_json(finding->type.id) : nullptr;
    object["identifications"] = ordered_json::array();
    object["positions"] = ordered_json::array();
    if (!finding)
        return;
    for (const Identification& identification : finding->identifications) {
        object["identifications"].push_back(identification.match.text);
        object["positions"].push_back(identification.match.markerPosition);
        if (identification.evidence)
            object["context"].push_back(
                evidenceJson(identification.match, *identification.evidence));
    }
}

// The five number columns of CSV, empty where a number is absent.
std::vector<std::string> numberFields(const FirmwareNumbers& numbers) {
    std::vector<std::string> fields;
    for (const FirmwareNumberField& field : firmwareNumberFields)
        fields.push_back((numbers.*field.value).value_or(""));
    return fields;
}

class PlainWriter : public ReportWriter {
public:
    PlainWriter(std::ostream& out, std::ostream& errors, const OutputOptions& options)
        : out_(out), errors_(errors), options_(options) {}

    // "FILE: TYPE" and one "@POSITION  TEXT" line per identification; a file
    // that several types match says so and lists each type's lines. Then
    // the file's numbers, if it has any.
    void write(const FileReport& report) override {
        if (report.error)
            return printError(report, errors_, options_.errorsIsTerminal);
        out_ << (options_.outIsTerminal ? nameForTerminal(report.path) : report.path) << ": ";
        if (report.findings.empty()) {
            out_ << "no identification found\n";
        } else if (report.findings.size() == 1) {
            out_ << report.findings.front().type.displayName << '\n';
            writeIdentifications(report.findings.front(), "  ");
        } else {
            writeSeveralTypes(report.findings);
        }
        if (!report.numbers.empty())
            out_ << "  numbers  " << numbersLine(report.numbers) << '\n';
        writeChecksums(report.checksums);
        out_.flush();
    }

private:
    void writeSeveralTypes(const std::vector<TypeFinding>& findings) {
        out_ << findings.size() << " types match:";
        for (std::size_t i = 0; i < findings.size(); ++i)
            out_ << (i == 0 ? " " : ", ") << findings[i].type.displayName;
        out_ << '\n';
        for (const TypeFinding& finding : findings) {
            out_ << "  " << finding.type.displayName << '\n';
            writeIdentifications(finding, "    ");
        }
    }

    void writeIdentifications(const TypeFinding& finding, const std::string& indent) {
        for (const Identification& identification : finding.identifications) {
            const Match& match = identification.match;
            const std::string position = "@" + std::to_string(match.markerPosition);
            out_ << indent << position << "  " << match.text << '\n';
            if (identification.evidence)
                writeEvidence(match, *identification.evidence,
                              indent + std::string(position.size() + 2, ' '));
        }
    }

    // "  checksums  ME7: 70 checked, all valid", and with the ranges asked
    // for each failing one under it; nothing for a file not checked.
    void writeChecksums(const Me7ChecksumReport& report) {
        if (!report.wasChecked())
            return;
        out_ << "  checksums  " << checksumSummary(report) << '\n';
        if (options_.checksumRanges)
            for (const std::string& line : checksumFailureLines(report))
                out_ << "    " << line << '\n';
    }

    void writeEvidence(const Match& match, const Evidence& evidence, const std::string& indent) {
        out_ << indent << "window: bytes " << match.window.first << " to " << match.window.last
             << '\n';
        for (const std::string& line : hexDumpLines(evidence))
            out_ << indent << line << '\n';
    }

    std::ostream& out_;
    std::ostream& errors_;
    OutputOptions options_;
};

class JsonWriter : public ReportWriter {
public:
    JsonWriter(std::ostream& out, JsonShape shape) : out_(out), shape_(shape) {}

    void write(const FileReport& report) override {
        out_ << jsonLine(toJson(report, shape_)) << '\n';
        out_.flush();
    }

private:
    std::ostream& out_;
    JsonShape shape_;
};

// "main-data rsa-signature": the structures an ME7 image should carry that
// were not found; beside 0 checksum errors, they say the check is
// incomplete.
std::string notFoundField(const Me7ChecksumReport& checksums) {
    std::string field;
    for (const Me7Structure structure : checksums.notFound)
        field += (field.empty() ? "" : " ") + std::string(me7StructureId(structure));
    return field;
}

// One record per identification (file, type, type id, the file's five
// numbers, its checksums counted, position, identification and, with
// evidence, its columns; last the checksum structures not found, which
// came after the other columns) under a header record. Files that yield
// nothing give no record.
class CsvWriter : public ReportWriter {
public:
    CsvWriter(std::ostream& out, std::ostream& errors, const OutputOptions& options)
        : out_(out), errors_(errors), evidence_(options.evidence),
          errorsIsTerminal_(options.errorsIsTerminal) {
        std::vector<std::string> header{"file", "type", "type_id"};
        for (const FirmwareNumberField& field : firmwareNumberFields)
            header.emplace_back(field.id);
        header.insert(header.end(),
                      {"checksums_checked", "checksum_errors", "position", "identification"});
        if (evidence_)
            header.insert(header.end(), {"window_first", "window_last", "dump_first", "dump"});
        header.emplace_back("checksums_not_found");
        writeCsvRecord(out_, header);
    }

    void write(const FileReport& report) override {
        if (report.error)
            return printError(report, errors_, errorsIsTerminal_);
        for (const TypeFinding& finding : report.findings)
            for (const Identification& identification : finding.identifications)
                writeCsvRecord(out_, record(report, finding.type, identification));
        out_.flush();
    }

private:
    std::vector<std::string> record(const FileReport& report, const ControlUnitType& type,
                                    const Identification& identification) const {
        const Match& match = identification.match;
        std::vector<std::string> fields{report.path, std::string(type.displayName),
                                        std::string(type.id)};
        for (std::string& number : numberFields(report.numbers))
            fields.push_back(std::move(number));
        const Me7ChecksumReport& checksums = report.checksums;
        fields.push_back(checksums.wasChecked() ? std::to_string(checksums.checked) : "");
        fields.push_back(checksums.wasChecked() ? std::to_string(checksums.failures.size()) : "");
        fields.insert(fields.end(), {std::to_string(match.markerPosition), match.text});
        if (evidence_ && identification.evidence) {
            const Evidence& evidence = *identification.evidence;
            fields.insert(fields.end(),
                          {std::to_string(match.window.first), std::to_string(match.window.last),
                           std::to_string(evidence.dumpFirst), hexBytes(evidence.bytes)});
        }
        fields.push_back(notFoundField(checksums));
        return fields;
    }

    std::ostream& out_;
    std::ostream& errors_;
    bool evidence_;
    bool errorsIsTerminal_;
};

} // namespace

std::unique_ptr<ReportWriter> makeReportWriter(const OutputOptions& options, std::ostream& out,
                                               std::ostream& errors) {
    switch (options.format) {
    case OutputFormat::Json:
        return std::make_unique<JsonWriter>(out, options.jsonShape);
    case OutputFormat::Csv:
        return std::make_unique<CsvWriter>(out, errors, options);
    case OutputFormat::Plain:
        break;
    }
    return std::make_unique<PlainWriter>(out, errors, options);
}

std::string numbersLine(const FirmwareNumbers& numbers) {
    std::vector<std::string> shown;
    if (numbers.hardware)
        shown.push_back("HW " + *numbers.hardware);
    if (numbers.software)
        shown.push_back("SW " + *numbers.software);
    for (const auto& number : {numbers.part, numbers.component, numbers.version})
        if (number)
            shown.push_back(*number);
    std::string line;
    for (const std::string& number : shown)
        line += (line.empty() ? "" : "  ") + number;
    return line;
}

ordered_json numbersJson(const FirmwareNumbers& numbers) {
    ordered_json object;
    for (const FirmwareNumberField& field : firmwareNumberFields) {
        const auto& number = numbers.*field.value;
        object[std::string(field.id)] = number ? ordered_json(*number) : nullptr;
    }
    return object;
}

ordered_json toJson(const FileReport& report, JsonShape shape) {
    ordered_json object;
    object["file"] = report.path;
    if (report.error) {
        object["error"] = *report.error;
        return object;
    }
    if (shape == JsonShape::OneType) {
        addFinding(object, report.findings.empty() ? nullptr : &report.findings.front());
    } else {
        object["types"] = ordered_json::array();
        for (const TypeFinding& finding : report.findings) {
            ordered_json item;
            addFinding(item, &finding);
            object["types"].push_back(std::move(item));
        }
    }
    object["numbers"] = numbersJson(report.numbers);
    object["checksums"] = checksumsJson(report.checksums);
    return object;
}

std::string jsonLine(const ordered_json& object) {
    // A Linux path is a string of bytes and need not be valid UTF-8, which
    // JSON text must be: such bytes are replaced by U+FFFD instead of
    // making dump() throw.
    return object.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void printError(const FileReport& report, std::ostream& errors, bool toTerminal) {
    errors << (toTerminal ? nameForTerminal(report.path) : report.path)
           << ": error: " << *report.error << '\n';
    errors.flush();
}

} // namespace kvarnol::cli
