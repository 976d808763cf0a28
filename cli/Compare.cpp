#include "Compare.h"
#include "StandardOutput.h"
#include "TerminalText.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include <unistd.h>

namespace kvarnol::cli {

namespace {

// One row of the comparison: the text each side has there, if any, and
// what stands for a missing one.
struct Row {
    std::string label;
    std::optional<std::string> original;
    std::optional<std::string> tuned;
    std::string_view missing = "(none)";
};

const TypeFinding* firstFinding(const FileReport& report) {
    return report.findings.empty() ? nullptr : &report.findings.front();
}

std::optional<std::string> typeText(const TypeFinding* finding) {
    if (!finding)
        return std::nullopt;
    return std::string(finding->type.displayName);
}

std::optional<std::string> lineText(const TypeFinding* finding, std::size_t line) {
    if (!finding || line >= finding->identifications.size())
        return std::nullopt;
    return finding->identifications[line].match.text;
}

std::size_t lineCount(const TypeFinding* finding) {
    return finding ? finding->identifications.size() : 0;
}

// The type, then the identification lines.
std::vector<Row> rowsOf(const FileReport& original, const FileReport& tuned) {
    const TypeFinding* left = firstFinding(original);
    const TypeFinding* right = firstFinding(tuned);
    std::vector<Row> rows{{"type", typeText(left), typeText(right), "(no identification found)"}};
    const std::size_t lines = std::max(lineCount(left), lineCount(right));
    for (std::size_t line = 0; line < lines; ++line)
        rows.push_back(
            {"line " + std::to_string(line + 1), lineText(left, line), lineText(right, line)});
    return rows;
}

std::size_t firstDifference(const std::string& a, const std::string& b) {
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                    a.begin());
}

class ComparisonPrinter {
public:
    ComparisonPrinter(std::ostream& out, std::size_t labelWidth)
        : out_(out), labelWidth_(labelWidth) {}

    void print(const Row& row) {
        if (row.original && row.tuned && *row.original == *row.tuned)
            return printLine(' ', row.label, ' ', *row.original);
        printLine('!', row.label, '<', row.original.value_or(std::string(row.missing)));
        printLine(' ', "", '>', row.tuned.value_or(std::string(row.missing)));
        if (row.original && row.tuned)
            out_ << std::string(textColumn() + firstDifference(*row.original, *row.tuned), ' ')
                 << "^\n";
    }

private:
    // "M LABEL  S TEXT": the mark, the label, the side ("<" original,
    // ">" tuned, blank for both) and the text.
    void printLine(char mark, const std::string& label, char side, std::string_view text) {
        std::string padded = label;
        padded.resize(labelWidth_, ' ');
        out_ << mark << ' ' << padded << "  " << side << ' ' << text << '\n';
    }

    std::size_t textColumn() const { return 2 + labelWidth_ + 2 + 2; }

    std::ostream& out_;
    std::size_t labelWidth_;
};

} // namespace

bool identificationsAgree(const FileReport& original, const FileReport& tuned) {
    if (original.error || tuned.error || !original.identified() || !tuned.identified())
        return false;
    const std::vector<Row> rows = rowsOf(original, tuned);
    return std::all_of(rows.begin(), rows.end(), [](const Row& row) {
        return row.original && row.tuned && *row.original == *row.tuned;
    });
}

void printComparison(const FileReport& original, const FileReport& tuned, std::ostream& out,
                     bool toTerminal) {
    const auto shown = [toTerminal](const std::string& path) {
        return toTerminal ? nameForTerminal(path) : path;
    };
    out << "original: " << shown(original.path) << '\n'
        << "tuned:    " << shown(tuned.path) << '\n';
    const std::vector<Row> rows = rowsOf(original, tuned);
    std::size_t labelWidth = 0;
    for (const Row& row : rows)
        labelWidth = std::max(labelWidth, row.label.size());
    ComparisonPrinter printer(out, labelWidth);
    for (const Row& row : rows)
        printer.print(row);
    out << (identificationsAgree(original, tuned) ? "The identifications agree.\n"
                                                  : "The identifications differ.\n");
}

ExitStatus runCompare(const std::string& originalPath, const std::string& tunedPath,
                      const IdentifyOptions& options, OutputFormat format) {
    const FileReport original = identify(originalPath, options);
    const FileReport tuned = identify(tunedPath, options);
    const bool agree = identificationsAgree(original, tuned);
    const bool failed = original.error || tuned.error;
    if (format == OutputFormat::Json) {
        nlohmann::ordered_json object;
        object["agree"] = agree;
        object["original"] = toJson(original, JsonShape::OneType);
        object["tuned"] = toJson(tuned, JsonShape::OneType);
        std::cout << jsonLine(object) << '\n';
    } else if (failed) {
        for (const FileReport* report : {&original, &tuned})
            if (report->error)
                printError(*report, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } else {
        printComparison(original, tuned, std::cout, ::isatty(STDOUT_FILENO) == 1);
    }
    if (!standardOutputWritten())
        return UsageErrorOrFailure;
    if (failed)
        return UsageErrorOrFailure;
    return agree ? Success : NotEverythingIdentified;
}

} // namespace kvarnol::cli
