#include "cli/Compare.h"
#include "cli/ChangedMaps.h"
#include "cli/Checksums.h"
#include "cli/Differences.h"
#include "cli/FileWalk.h"
#include "cli/FoundChanges.h"
#include "cli/Platform.h"
#include "cli/StandardOutput.h"
#include "cli/TerminalText.h"

#include "comparison/PairComparison.h"
#include "engine/IdentityComparison.h"
#include "engine/LineComparison.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

namespace kvarnol::cli {

namespace {

// One row of the comparison: what it compares, the text each side has
// there, if any, what stands for a missing one, and how the two texts
// compare.
struct Row {
    std::string label;
    std::optional<std::string> original;
    std::optional<std::string> tuned;
    std::string_view missing;
    LineComparison comparison;
    // Identification lines and numbers are marked character by character;
    // the type is a name, equal or not.
    bool marksCharacters;

    bool same() const { return comparison.kind == LineComparison::Kind::Same; }
};

// What is compared of a file: its type, then its identification lines;
// nothing when it yielded nothing.
std::vector<std::string> comparedLines(const FileReport& report) {
    if (!report.identified())
        return {};
    const TypeFinding& finding = report.findings.front();
    std::vector<std::string> lines{std::string(finding.type.displayName)};
    for (const Identification& identification : finding.identifications)
        lines.push_back(identification.match.text);
    return lines;
}

// The type, then the identification lines. The type's row is there also
// when neither file yielded, and the same on both sides then.
std::vector<Row> identificationRows(const FileReport& original, const FileReport& tuned) {
    const std::vector<std::string> left = comparedLines(original);
    const std::vector<std::string> right = comparedLines(tuned);
    const std::vector<LineComparison> comparisons = compareLines(left, right);
    const auto textAt = [](const std::vector<std::string>& lines,
                           std::size_t row) -> std::optional<std::string> {
        if (row >= lines.size())
            return std::nullopt;
        return lines[row];
    };
    std::vector<Row> rows;
    for (std::size_t row = 0; row < std::max<std::size_t>(1, comparisons.size()); ++row) {
        const bool isType = row == 0;
        rows.push_back({isType ? "type" : "line " + std::to_string(row), textAt(left, row),
                        textAt(right, row), isType ? "(no identification found)" : "(none)",
                        row < comparisons.size() ? comparisons[row] : LineComparison{}, !isType});
    }
    return rows;
}

// A row for each number that either file has. A number that one file has
// and the other has not differs.
std::vector<Row> numberRows(const FileReport& original, const FileReport& tuned) {
    std::vector<Row> rows;
    for (const FirmwareNumberField& field : firmwareNumberFields) {
        const auto& left = original.numbers.*field.value;
        const auto& right = tuned.numbers.*field.value;
        if (!left && !right)
            continue;
        LineComparison comparison;
        comparison.kind = LineComparison::Kind::OnlyInFirst;
        if (left && right)
            comparison = compareLine(*left, *right);
        else if (right)
            comparison.kind = LineComparison::Kind::OnlyInSecond;
        rows.push_back({std::string(field.id), left, right, "(none)", comparison, true});
    }
    return rows;
}

std::vector<Row> rowsOf(const FileReport& original, const FileReport& tuned) {
    std::vector<Row> rows = identificationRows(original, tuned);
    for (Row& row : numberRows(original, tuned))
        rows.push_back(std::move(row));
    return rows;
}

std::string_view partName(IdentityPart part) {
    switch (part) {
    case IdentityPart::Type:
        return "type";
    case IdentityPart::Identification:
        return "identification lines";
    case IdentityPart::Hardware:
        return "hardware number";
    case IdentityPart::Software:
        return "software number";
    case IdentityPart::Part:
        return "part number";
    case IdentityPart::Component:
        return "component";
    case IdentityPart::Version:
        break;
    }
    return "version";
}

// What the tuned file's checksums add to the verdict; nothing where they
// hold.
std::string_view checksumsClause(Me7Verdict checksums) {
    switch (checksums) {
    case Me7Verdict::Failed:
        return "the tuned file's checksums fail";
    case Me7Verdict::NotChecked:
        return "the tuned file's checksums were not checked";
    case Me7Verdict::Incomplete:
        return "not all of the tuned file's checksums were checked";
    case Me7Verdict::Valid:
        break;
    }
    return {};
}

// "The identifications agree." or "The identifications differ: " and what
// differs; the tuned file's checksums, which are no difference of
// identification, after it unless they hold: "The identifications agree,
// but the tuned file's checksums fail." or "The identifications differ:
// software number; the tuned file's checksums were not checked."
std::string verdictText(const IdentityVerdict& verdict) {
    const std::string checksums(checksumsClause(verdict.tunedChecksums));
    if (verdict.differing.empty())
        return checksums.empty() ? "The identifications agree."
                                 : "The identifications agree, but " + checksums + ".";
    std::string text = "The identifications differ: ";
    for (std::size_t i = 0; i < verdict.differing.size(); ++i)
        text += std::string(i == 0 ? "" : ", ") + std::string(partName(verdict.differing[i]));
    if (!checksums.empty())
        text += "; " + checksums;
    return text + ".";
}

class ComparisonPrinter {
public:
    ComparisonPrinter(std::ostream& out, std::size_t labelWidth)
        : out_(out), labelWidth_(labelWidth) {}

    void print(const Row& row) {
        const std::string original = row.original.value_or(std::string(row.missing));
        if (row.same())
            return printLine(' ', row.label, ' ', original);
        const bool marked =
            row.marksCharacters && row.comparison.kind == LineComparison::Kind::Differing;
        printLine('!', row.label, '<', original);
        if (marked)
            printCarets(row.comparison.unmatchedInFirst);
        printLine(' ', "", '>', row.tuned.value_or(std::string(row.missing)));
        if (marked)
            printCarets(row.comparison.unmatchedInSecond);
    }

private:
    // "M LABEL  S TEXT": the mark, the label, the side ("<" original,
    // ">" tuned, blank for both) and the text.
    void printLine(char mark, const std::string& label, char side, std::string_view text) {
        std::string padded = label;
        padded.resize(labelWidth_, ' ');
        out_ << mark << ' ' << padded << "  " << side << ' ' << text << '\n';
    }

    // A caret under each of the characters, none when there are none.
    void printCarets(const std::vector<CharacterStretch>& stretches) {
        if (stretches.empty())
            return;
        std::string carets(textColumn() + stretches.back().end, ' ');
        for (const CharacterStretch& stretch : stretches)
            carets.replace(textColumn() + stretch.begin, stretch.end - stretch.begin,
                           stretch.end - stretch.begin, '^');
        out_ << carets << '\n';
    }

    std::size_t textColumn() const { return 2 + labelWidth_ + 2 + 2; }

    std::ostream& out_;
    std::size_t labelWidth_;
};

// "Checksums of the tuned file: valid (71)", "...: 3 of 70 fail",
// "...: incomplete: 36 valid, not found: main data CRC or sum" or "...:
// not checked (no check for this kind of file)", and with the ranges asked
// for each failing one under it.
void printChecksums(std::string_view side, const Me7ChecksumReport& report, std::ostream& out,
                    bool ranges) {
    out << "Checksums of the " << side << ": " << checksumVerdictText(report) << '\n';
    if (ranges)
        for (const std::string& line : checksumFailureLines(report))
            out << "  " << line << '\n';
}

FileReport failed(const std::string& path, const std::exception& error) {
    return {.path = path, .error = reasonOf(error)};
}

// A file's report as identify() gives it, from the pair's one reading.
FileReport reportOf(const ReadSide& side, const IdentifyOptions& options) {
    if (side.failure)
        return {.path = side.path, .error = side.failure->reason()};
    return {.path = side.path,
            .findings = findingsOf(side.found.matches, options),
            .numbers = side.found.numbers,
            .checksums = side.facts.checksums};
}

// The two files of --compare: each identified as identify() identifies it,
// and how they compare where both could be read.
struct ComparedFiles {
    FileReport original;
    FileReport tuned;
    std::optional<PairComparison> comparison;
};

// A folder is no file to compare: it is told as a file that cannot be read,
// as the identification of files tells it, and the other file is then
// identified on its own.
ComparedFiles compareTheFiles(FileSystem& files, const std::string& originalPath,
                              const std::string& tunedPath, const IdentifyOptions& options,
                              const maps::MapDefinition* definition, maps::MapComparison keep) {
    const bool originalIsFolder = files.isFolder(originalPath);
    const bool tunedIsFolder = files.isFolder(tunedPath);
    if (!originalIsFolder && !tunedIsFolder) {
        try {
            PairReading reading = readAndComparePair(files, originalPath, tunedPath,
                                                     typesToScanFor(options), definition, keep);
            return {reportOf(reading.original, options), reportOf(reading.tuned, options),
                    std::move(reading.comparison)};
        } catch (const std::exception& error) { // anything unforeseen, of no one file
            return {failed(originalPath, error), failed(tunedPath, error), std::nullopt};
        }
    }
    const auto reportOfPath = [&options](const std::string& path, bool folder) {
        return folder ? FileReport{.path = path, .error = std::string(folderNotWalked)}
                      : identify(path, options);
    };
    return {reportOfPath(originalPath, originalIsFolder), reportOfPath(tunedPath, tunedIsFolder),
            std::nullopt};
}

// The maps the comparison found, for printing: false after the reason to
// `errors` where they could not be compared.
bool takeMaps(ChangedMaps& maps, MapsOfPair& ofPair, std::ostream& errors) {
    if (ofPair.failure) {
        errors << maps.definitionPath << ": maps not compared: " << ofPair.failure->reason()
               << '\n';
        return false;
    }
    maps.changes = std::move(ofPair.changes);
    maps.uncoveredWhat = std::move(ofPair.uncoveredWhat);
    maps.misfits = std::move(ofPair.misfits);
    return true;
}

} // namespace

ExitStatus comparisonStatus(const IdentityVerdict& verdict, bool requireChecksums) {
    const bool checksumsAsRequired =
        !requireChecksums || verdict.tunedChecksums == Me7Verdict::Valid;
    return verdict.agree() && checksumsAsRequired ? Success : NotEverythingIdentified;
}

void printComparison(const FileReport& original, const FileReport& tuned,
                     const IdentityVerdict& verdict, std::ostream& out, bool toTerminal,
                     bool checksumRanges) {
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
    if (original.checksums.wasChecked())
        printChecksums("original", original.checksums, out, checksumRanges);
    // The tuned file's decide, so they are told also when nothing checked them.
    printChecksums("tuned file", tuned.checksums, out, checksumRanges);
    out << verdictText(verdict) << '\n';
}

ExitStatus runCompare(const std::string& originalPath, const std::string& tunedPath,
                      const IdentifyOptions& identify, const CompareOptions& options) {
    SystemFileSystem files;
    std::optional<ChangedMaps> maps;
    if (options.mapsDefinition &&
        !(maps = readDefinition(files, *options.mapsDefinition, std::cerr)))
        return UsageErrorOrFailure;
    if (maps)
        maps->everyCell =
            options.everyCell || (options.format == OutputFormat::Plain && options.everyRange);
    ComparedFiles compared =
        compareTheFiles(files, originalPath, tunedPath, identify,
                        maps ? &maps->definition : nullptr, {.everyCell = maps && maps->everyCell});
    const FileReport& original = compared.original;
    const FileReport& tuned = compared.tuned;
    const std::optional<PairComparison>& comparison = compared.comparison;
    bool failed = !comparison;
    if (maps && comparison)
        failed = !takeMaps(*maps, *compared.comparison->maps, std::cerr);
    if (options.format == OutputFormat::Json) {
        nlohmann::ordered_json object;
        object["agree"] = !failed && comparison->verdict.agree();
        object["tuned_checksums"] = checksumVerdictId(tuned.checksums.verdict());
        object["original"] = toJson(original, JsonShape::OneType);
        object["tuned"] = toJson(tuned, JsonShape::OneType);
        object["differences"] = comparison ? toJson(comparison->difference, comparison->what)
                                           : toJson(std::nullopt, {});
        static const FoundChanges none;
        const FoundChanges& found = comparison && comparison->found ? *comparison->found : none;
        object["found_maps_changed"] = foundMapsChangedJson(found);
        object["changed_regions"] = changedRegionsJson(found);
        std::string line = jsonLine(object);
        if (maps) {
            // The items go out one at a time: a definition's every item is
            // never held as JSON at once.
            line.pop_back();
            std::cout << line << ",\"maps\":";
            writeJson(*maps, std::cout);
            line = "}";
        }
        std::cout << line << '\n';
    } else if (!comparison) {
        for (const FileReport* report : {&original, &tuned})
            if (report->error)
                printError(*report, std::cerr, standardErrorIsTerminal());
    } else if (!failed) {
        printComparison(original, tuned, comparison->verdict, std::cout, standardOutputIsTerminal(),
                        options.checksumRanges);
        printDifference(*comparison->difference, comparison->what, std::cout, options.everyRange);
        if (maps)
            printChangedMaps(*maps, std::cout, options.everyRange);
        if (comparison->found)
            printFoundChanges(*comparison->found, std::cout, options.everyRange);
    }
    if (!standardOutputWritten())
        return UsageErrorOrFailure;
    if (failed)
        return UsageErrorOrFailure;
    return comparisonStatus(comparison->verdict, options.requireChecksums);
}

} // namespace kvarnol::cli
