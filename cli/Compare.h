#pragma once

#include "cli/ExitStatus.h"
#include "cli/Identify.h"
#include "cli/Output.h"
#include "engine/IdentityComparison.h"

#include <optional>
#include <ostream>
#include <string>

namespace kvarnol::cli {

// The exit status of comparing two files that were both read: Success when
// their identifications agree and no checksum of the tuned file fails, and
// with `requireChecksums` only when also every checksum of it was found and
// holds; otherwise NotEverythingIdentified.
ExitStatus comparisonStatus(const IdentityVerdict& verdict, bool requireChecksums);

// For a person: both sides line by line, the type, the identification lines
// and the numbers that either file has, each line that differs marked with
// "!" and both of its texts one above the other, each text but the type's
// with a caret under each of its characters that the other text has not, or
// has differently (as compareLine() aligns them); last the verdict, naming
// what differs and whether the tuned file's checksums fail or were not all
// checked. The original's checksums, when it was checked, and the tuned
// file's, checked or not, come before it, with `checksumRanges` each
// failing one's range.
// `toTerminal`: file names are shown as nameForTerminal() says.
void printComparison(const FileReport& original, const FileReport& tuned,
                     const IdentityVerdict& verdict, std::ostream& out, bool toTerminal,
                     bool checksumRanges);

// What runCompare() prints, and when it is content.
struct CompareOptions {
    OutputFormat format = OutputFormat::Plain;
    bool checksumRanges = false; // each failing checksum's range, in plain text
    bool everyRange = false;     // every range of differing bytes kept, not the first 20
    // Exit status 1 also when the tuned file's checksums were not checked, or
    // not all of them: only a file whose every checksum was found and holds
    // passes.
    bool requireChecksums = false;
    // A map definition: also which of its items differ.
    std::optional<std::string> mapsDefinition;
    // Every changed cell of each item, also in JSON; plain text lists them
    // with everyRange too.
    bool everyCell = false;
};

// Identifies both files and tells whether they agree, then where their bytes
// differ, in plain text or (with format Json) as {"agree",
// "tuned_checksums", "original", "tuned", "differences"}. Each file and the
// map definition are opened once and read once (readAndComparePair) for
// the identifications, the checksums and the comparison of the bytes and,
// given the definition, of its items (ChangedMaps.h; "maps" in JSON); a
// definition that cannot be read ends the comparison before it starts.
ExitStatus runCompare(const std::string& originalPath, const std::string& tunedPath,
                      const IdentifyOptions& identify, const CompareOptions& options);

} // namespace kvarnol::cli
