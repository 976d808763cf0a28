#include "Compare.h"
#include "ChangedMaps.h"
#include "Checksums.h"
#include "Differences.h"
#include "FileWalk.h"
#include "StandardOutput.h"
#include "TerminalText.h"

#include "IdentityComparison.h"
#include "LineComparison.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include <unistd.h>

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

// What is compared of a file, as the window compares it too.
FileIdentity identityOf(const FileReport& report) {
    FileIdentity identity;
    if (report.identified()) {
        const TypeFinding& finding = report.findings.front();
        identity.type = std::string(finding.type.id);
        for (const Identification& identification : finding.identifications)
            identity.lines.push_back(identification.match.text);
    }
    identity.numbers = report.numbers;
    identity.checksums = report.checksums.verdict();
    return identity;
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

// As identifyAndCompare() does. A folder is no file to compare: it is told
// as a file that cannot be read, as the identification of files tells it,
// and the other file is then identified on its own.
ComparedFiles identifyAndCompareFiles(const std::string& originalPath, const std::string& tunedPath,
                                      const IdentifyOptions& options,
                                      const WholeFilesUse& useWholeFiles) {
    const bool originalIsFolder = isFolder(originalPath);
    const bool tunedIsFolder = isFolder(tunedPath);
    if (!originalIsFolder && !tunedIsFolder)
        return identifyAndCompare(originalPath, tunedPath, options, useWholeFiles);
    const auto reportOf = [&options](const std::string& path, bool folder) {
        return folder ? FileReport{.path = path, .error = std::string(folderNotWalked)}
                      : identify(path, options);
    };
    return ComparedFiles{reportOf(originalPath, originalIsFolder),
                         reportOf(tunedPath, tunedIsFolder), std::nullopt};
}

} // namespace

bool identificationsAgree(const FileReport& original, const FileReport& tuned) {
    return !original.error && !tuned.error &&
           compareIdentities(identityOf(original), identityOf(tuned)).agree();
}

ExitStatus comparisonStatus(const FileReport& original, const FileReport& tuned,
                            bool requireChecksums) {
    const IdentityVerdict verdict = compareIdentities(identityOf(original), identityOf(tuned));
    const bool checksumsAsRequired =
        !requireChecksums || verdict.tunedChecksums == Me7Verdict::Valid;
    return verdict.agree() && checksumsAsRequired ? Success : NotEverythingIdentified;
}

void printComparison(const FileReport& original, const FileReport& tuned, std::ostream& out,
                     bool toTerminal, bool checksumRanges) {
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
    out << verdictText(compareIdentities(identityOf(original), identityOf(tuned))) << '\n';
}

ExitStatus runCompare(const std::string& originalPath, const std::string& tunedPath,
                      const IdentifyOptions& identify, const CompareOptions& options) {
    std::optional<ChangedMaps> maps;
    if (options.mapsDefinition && !(maps = readDefinition(*options.mapsDefinition, std::cerr)))
        return UsageErrorOrFailure;
    if (maps)
        maps->everyCell =
            options.everyCell || (options.format == OutputFormat::Plain && options.everyRange);
    // The items are compared in the bytes the comparison read where it
    // holds both files; larger files are read again for them.
    WholeFilesUse compareItemsOfHeldFiles;
    if (maps)
        compareItemsOfHeldFiles = [&maps](std::span<const std::uint8_t> original,
                                          std::span<const std::uint8_t> tuned) {
            compareItems(*maps, original, tuned);
        };
    const ComparedFiles compared =
        identifyAndCompareFiles(originalPath, tunedPath, identify, compareItemsOfHeldFiles);
    const FileReport& original = compared.original;
    const FileReport& tuned = compared.tuned;
    bool failed = original.error || tuned.error;
    if (maps && !failed && !maps->changes)
        failed = !compareItemsOfFiles(*maps, originalPath, tunedPath, std::cerr);
    if (maps && maps->changes)
        maps->uncoveredWhat =
            whatDiffers(maps->changes->uncovered, compared.originalPlaces, compared.tunedPlaces);
    if (options.format == OutputFormat::Json) {
        nlohmann::ordered_json object;
        object["agree"] = identificationsAgree(original, tuned);
        object["tuned_checksums"] = checksumVerdictId(tuned.checksums.verdict());
        object["original"] = toJson(original, JsonShape::OneType);
        object["tuned"] = toJson(tuned, JsonShape::OneType);
        object["differences"] = toJson(compared.difference, compared.what);
        if (maps)
            object["maps"] = toJson(*maps);
        std::cout << jsonLine(object) << '\n';
    } else if (failed) {
        for (const FileReport* report : {&original, &tuned})
            if (report->error)
                printError(*report, std::cerr, ::isatty(STDERR_FILENO) == 1);
    } else {
        printComparison(original, tuned, std::cout, ::isatty(STDOUT_FILENO) == 1,
                        options.checksumRanges);
        if (compared.difference)
            printDifference(*compared.difference, compared.what, std::cout, options.everyRange);
        if (maps)
            printChangedMaps(*maps, std::cout, options.everyRange);
    }
    if (!standardOutputWritten())
        return UsageErrorOrFailure;
    if (failed)
        return UsageErrorOrFailure;
    return comparisonStatus(original, tuned, options.requireChecksums);
}

} // namespace kvarnol::cli
