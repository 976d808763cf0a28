#pragma once

#include "ExitStatus.h"
#include "Identify.h"
#include "Output.h"

#include <optional>
#include <ostream>
#include <string>

namespace kvarnol::cli {

// Whether the identifications of two files agree: the same type and the
// same identification lines in the same order, or neither file yielded; and
// the same numbers (a number that one file has and the other has not
// differs); and the tuned file's checksums hold, unless it was not checked.
bool identificationsAgree(const FileReport& original, const FileReport& tuned);

// For a person: both sides line by line, the type, the identification lines
// and the numbers that either file has, each line that differs marked with
// "!" and both of its texts one above the other, each text but the type's
// with a caret under each of its characters that the other text has not, or
// has differently (as compareLine() aligns them); last the verdict, naming
// what differs and whether the tuned file's checksums fail. Each file's
// checksums, when it was checked, come before it, with `checksumRanges`
// each failing one's range.
// `toTerminal`: file names are shown as nameForTerminal() says.
void printComparison(const FileReport& original, const FileReport& tuned, std::ostream& out,
                     bool toTerminal, bool checksumRanges);

// Identifies both files and tells whether they agree, then where their bytes
// differ (every range kept with `everyRange`), in plain text or (with
// `format` Json) as {"agree", "original", "tuned", "differences"}. Each file
// is read once for its identification and the comparison; an ME7 image once
// more for its checksums, as identify() reads it. With `mapsDefinition`,
// also which items of that map definition differ (ChangedMaps.h; "maps" in
// JSON), both files read whole once more for it; a definition that cannot
// be read ends the comparison before it starts.
ExitStatus runCompare(const std::string& originalPath, const std::string& tunedPath,
                      const IdentifyOptions& options, OutputFormat format, bool checksumRanges,
                      bool everyRange, const std::optional<std::string>& mapsDefinition = {});

} // namespace kvarnol::cli
