// kvarnol-id: finds the identification string of control-unit files from
// the command line, with the same search as the panels of Kvarnol.

#include "cli/Batch.h"
#include "cli/Compare.h"
#include "cli/FindMaps.h"
#include "cli/Platform.h"
#include "engine/ControlUnitType.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvarnol::cli;

// Accepted by --type besides the ids of controlUnitTypes. It must not be the id of a type:
// identifyOptions() counts on the lookup finding nothing for it, and then keeps the default
// search.
constexpr std::string_view autoTypeName = "auto";
// The bound that the parser enforces. The description of --context states it in words as well, so
// the two must change together.
constexpr int largestContext = 4096;

// The parser writes into these fields through references taken in describeOptions(), so the object
// must stay in place until parsing is over. The values here hold for options that are not given.
// run() then turns the fields into the settings of one of three modes: finding maps, comparing, or
// a batch.
struct Options {
    std::string type{autoTypeName};
    bool json = false;
    bool csv = false;
    bool all = false;
    // 0 is also a value the user may give, so this number alone does not tell whether --context
    // was used; Given does.
    int context = 0;
    bool recursive = false;
    std::string include;
    bool compare = false; // the files are ORIGINAL and TUNED
    // Concerns the ranges of failing checksums, whereas `ranges` concerns the ranges of differing
    // bytes in a comparison; run() passes them on as checksumRanges and everyRange.
    bool checksums = false;
    bool ranges = false;
    bool requireChecksums = false; // with --compare
    std::string maps;              // a map definition (XDF), with --compare
    bool cells = false;            // every changed cell, with --maps
    bool findMaps = false;         // the tables of each file, without a definition
    std::vector<std::string> files;
};

// The options given on the command line, for the choices made after parsing.
struct Given {
    // Both pointers belong to the CLI::App and are good only while it lives; main() keeps it until
    // run() has returned. Their count() tells an option that was given from one left at its
    // default.
    CLI::Option* context;
    CLI::Option* include;
};

std::string typeOptionHelp() {
    std::string help = "Kind of control unit, in any letter case:";
    for (const kvarnol::ControlUnitType& type : kvarnol::controlUnitTypes) {
        std::string name(type.id);
        // Nine columns for the id: a shorter one is filled with blanks, a longer one would lose
        // its end. "auto" in the text below is followed by five blanks to reach the same column.
        name.resize(9, ' ');
        help += "\n  " + name + std::string(type.displayName);
    }
    // This order is plain text, not read from controlUnitTypes: a type added to that table appears
    // in the list above by itself, but this sentence must be changed by hand.
    help += "\n  auto     (the default) each of them in the"
            "\n           order Magnetti Marelli, Siemens,"
            "\n           Bosch Motronic ME7.xx, Bosch EDCxxx,"
            "\n           up to the first that yields an"
            "\n           identification";
    return help;
}

// The help as a person writes it: each option with the name of its value
// only. What an option defaults to, which values it takes and which
// options it excludes are said in words, in its description and under
// "Combining options", not in the parser's notation.
class HelpFormatter : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* /*app*/, std::string name) const override {
        // Seven blanks are as wide as "Usage: ", so the further forms start under the first.
        // Continued lines add the name and one blank: for kvarnol-id 7 + 10 + 1 = 18 blanks, which
        // puts them under the first option. The forms are written by hand, so a new option of
        // --compare has to be added here too.
        const std::string indent(7, ' ');
        return "Usage: " + name + " [OPTIONS] FILE...\n" + indent + name +
               " --compare [--type TYPE] [--json] [--checksums] [--ranges]\n" + indent +
               std::string(name.size() + 1, ' ') +
               "[--require-checksums] [--maps DEFINITION.xdf [--cells]]\n" + indent +
               std::string(name.size() + 1, ' ') + "ORIGINAL TUNED\n" + indent + name +
               " --find-maps [--json] FILE...\n";
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0)
            return {};
        // The parser adds its checks to the name: "N:INT in [0 - 4096]".
        const std::string typeName = option->get_type_name();
        // Without a colon find() gives npos and the whole name stays, as for GLOB. Of "TYPE:"
        // followed by the allowed names, TYPE is left.
        const std::string valueName = typeName.substr(0, typeName.find(':'));
        // True for the list of files, whose type name is empty: the help shows "FILE ..." with no
        // value name between.
        const bool many = option->get_expected_max() > 1;
        return (valueName.empty() ? "" : " " + valueName) + (many ? " ..." : "");
    }
};

// A usage error in one line, and where to read more. An option without
// its value is said so, not in the parser's count of values.
std::string usageErrorMessage(const CLI::App* app, const CLI::Error& error) {
    std::string message = error.what();
    // The parser puts the option's name before the first colon, so a message that begins with
    // "--maps:" becomes "--maps needs a value".
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr)
        message = message.substr(0, message.find(':')) + " needs a value";
    return app->get_name() + ": " + message + " (see " + app->get_name() + " --help)\n";
}

// The footer of --help. The keys, columns and wording it describes are produced elsewhere, so a
// change of the output needs one here as well. The raw string ends only at its closing delimiter,
// so the text can hold quotes, backslashes and line breaks as they are.
constexpr const char* outputHelp = R"help(Output:
  For each file, in the order given, the line "FILE: TYPE" and then one line
  "  @POSITION  IDENTIFICATION" per match, POSITION being the 1-based position
  of the marker's first byte in the file; or "FILE: no identification found".
  With --all, a file that several types match gives "FILE: N types match:
  TYPE, ..." and each type's lines under its name. A file that carries
  numbers then gives "  numbers  HW HARDWARE  SW SOFTWARE  PART  COMPONENT
  VERSION", absent ones left out, and a Bosch ME7 image the line
  "  checksums  ME7: N checked, all valid" or "ME7: M of N fail", and where
  a structure that such an image carries was not found, "ME7: N checked,
  none fails; not found: main data CRC or sum" (with --checksums or
  --context each failing one under it: its kind, its range as hexadecimal
  offsets from 0, its stored and computed value; for the RSA signature what
  is wrong with it). With
  --context, each identification is followed by its window's first and last
  byte and a hex dump around the marker. A file that cannot be read gives
  "FILE: error: MESSAGE" on standard error, and the next file is still done.
  With --json, one JSON object per file, one per line:
    {"file": FILE, "type": TYPE or null, "type_id": ID or null,
     "identifications": [TEXT, ...], "positions": [POSITION, ...],
     "numbers": {"hardware", "software", "part", "component", "version"},
     "checksums": {"kind": "me7", "kinds": [...], "checked": N,
       "errors": M, "not_found": [...], "failed": [{"kind", "fault",
       "first", "last", "stored", "stored_at", "computed"}, ...]} or null
       when the file was not checked}
  ID being the name --type takes; with --all {"file": FILE, "types":
  [{"type": TYPE, "type_id": ID, "identifications": ..., "positions": ...},
  ...], "numbers": {...}, "checksums": ...}, each number a string or null;
  with --context
  each type also has "context": [{
  "window_first", "window_last", "dump_first", "dump"}, ...], one per
  identification. A file that cannot be read gives {"file": FILE, "error":
  MESSAGE}.
  With --csv, the header "file,type,type_id,hardware,software,part,
  component,version,checksums_checked,checksum_errors,position,
  identification" (and
  ",window_first,window_last,dump_first,dump" with --context), and last
  ",checksums_not_found", the structures not found separated by blanks;
  then one record per identification, quoted as RFC 4180 says, lines ended
  by CR LF.
  --compare prints both sides line by line, the type, the identification
  lines and the numbers; "!" marks a line that differs, "<" the original's
  text, ">" the tuned file's, and under a text "^" marks each character that
  the other text has not, or has differently (the two aligned as a diff
  aligns them, so that a character more in one of them marks that character
  alone); then the original's checksums, if it was checked, and the tuned
  file's, "Checksums of the tuned file: not checked (no check for this
  kind of file)" if it was not (with --checksums each failing one under
  them); then the verdict: "The identifications agree." or "The
  identifications differ: " and what differs, and the tuned file's
  checksums, which are no difference, after it unless they hold: "The
  identifications agree, but the tuned file's checksums fail.", "..., but
  the tuned file's checksums were not checked.", "..., but not all of the
  tuned file's checksums were checked." or "...differ: software number;
  the tuned file's checksums fail.". Two files that no type identifies
  agree on their type and identification. Then the bytes that differ:
  "Differing bytes: N in M ranges" and the first 20 ranges (all with
  --ranges), each as the hexadecimal offsets from 0 of its first and last
  byte, its length, and what it is when every byte of it lies in stored
  ME7 checksum values ("checksum"), in an identification's text
  ("identification") or in the fields of the numbers ("numbers"); nothing
  for the rest:
    0x01C2A0–0x01C2BF  32 bytes
    0x01FBEA–0x01FBF1  8 bytes  checksum
  or "The files are identical.". Bytes past the end of the shorter file
  differ; only the first 4096 ranges are kept. With --json: {"agree":
  true|false, "tuned_checksums": "valid"|"incomplete"|"failed"|
  "not-checked", "original": {...}, "tuned": {...}, "differences": {"bytes": N,
  "ranges": [[FIRST, LAST], ...], "what": ["checksum"|"identification"|
  "numbers"|null, ...], "ranges_total": M, "sizes": [ORIGINAL_SIZE,
  TUNED_SIZE]}}, each side an object as above with every failing checksum
  (--checksums changes nothing in JSON), FIRST and LAST 1-based, every
  range kept, "what" for each of them in turn; "agree" is false also when
  only the tuned file's checksums fail; "differences" is null when a file
  could not be read.
  With --maps DEFINITION.xdf, a map definition in XDF of the files'
  software, then, where it plainly does not belong to the files, "Warning:
  the definition does not seem to belong to these files: " and why (its
  region is not the files' size, it names another part or software
  number, most of its items lie outside the files or most differing bytes
  in none of its items, nearly every changed item leaves its range or has
  a falling axis); then "Changed maps (DEFINITION.xdf): N of M" and a
  line for each item of the definition whose values differ: its title, its
  kind (table, constant or flag), how many of its cells changed ("12 of
  256 cells"),
  the largest change "before → after" with its unit and the axes that
  changed (with --cells or --ranges every changed cell under it); then
  "Items not placed in these files: N" and a line for each, its title and
  why; then "Differing bytes that no map covers: N in M ranges" and those
  ranges, each with what it is where known, as above. With --json,
  "maps": {"definition": PATH, "definition_fits": true|false, "misfits":
  [{"kind", "reason"}], "items": [{"title", "category", "kind",
  "first", "last", "rows", "columns", "cells", "cells_changed",
  "axes_changed"}], "not_placed": N, "not_placed_items": [{"title",
  "reason"}], "unnamed": [{"first", "last", "what"}]}, with --cells each
  item also with "changes": [{"row", "column", "x", "y", "before",
  "after"}]; positions 1-based; null when a file could not be read. A
  definition that cannot be read gives "DEFINITION.xdf: line L, column C:
  MESSAGE" and exit status 2.
  --compare then lists the tables found without a definition (see
  --find-maps; with --maps only those apart from its items) that the files
  differ in, and their axes: "Changed maps found without a definition: N"
  and a line for each, where it lies ("axis" after an axis), how many of
  its cells changed and the largest change of a cell's stored number;
  without --maps, where a table changed, then "Changed regions outside
  them: N" and the runs of differing bytes outside the tables, those less
  than 16 bytes apart joined, as the ranges above. With --json,
  "found_maps_changed": [{... as --find-maps gives each, "axis",
  "cells_changed", "largest": {"row", "column", "before", "after"}}] and
  "changed_regions": [{"first", "last", "what"}], for files of at most
  8 MiB.
  --find-maps lists the calibration tables found in each file by their
  structure alone, with no map definition: tables that carry their axes
  inline (a count per axis, the axes' strictly increasing values, then the
  cells) and, in a Bosch ME7 image, tables whose axes stand apart, found
  where the program's code names them. "FILE: N maps found", then a line
  for each, its first cell, rows × columns, the cell size and the first
  value of each axis (the columns' axis first), as hexadecimal offsets
  from 0:
    0x011C72  16 × 12  8 bit  axes 0x0100C2, 0x0100FF
  With --json, one object per file, {"file": FILE, "found_maps": [{"first",
  "last", "rows", "cols", "cell_bits", "byte_order", "x_axis", "y_axis"},
  ...]}, "first" and "last" the 1-based positions of the first byte of the
  first cell and of the last byte of the last one, "x_axis" (the columns')
  and "y_axis" (the rows') the 1-based position of the axis' first value,
  or null.
  A folder that cannot be read, with -r, is told like a file that fails; a
  folder given without -r, also to --compare, gives "FOLDER: error: is a
  folder (use -r to walk it)". On a terminal, a file name with control
  characters in it is shown quoted, each of them escaped, as ls shows it;
  JSON escapes them as JSON does, and CSV keeps the name's bytes. On a
  terminal, a batch that runs a while shows its progress on standard error.
  File names that start with a dash go after "--".

Combining options:
  Options go before or after the files. --json and --csv exclude each other.
  --compare takes two files, ORIGINAL and TUNED, and of the options --type,
  --json, --checksums, --ranges, --require-checksums, --maps and --cells
  only.
  --find-maps takes files and --json only.
  --all excludes --type. --include needs -r; it narrows the files found in
  folders, not the files named. --ranges, --require-checksums and --maps
  need --compare, --cells needs --maps.

Numbers:
  hardware  the control unit maker's hardware number, 0261... or 0281...
  software  the maker's software number, 1037... or 1039...
  part, component, version
            the carmaker's part number, component text and version,
            "06A906032HJ 1.8L R4/5VT         0002"
  A number must stand as its own field. Of several, a hardware number
  directly followed by its software number wins, else the first of each.

Exit status:
  0  every file yielded at least one identification (with --find-maps, at
     least one table); with --compare, the identifications and numbers
     agree and none of the tuned file's checksums fails (with
     --require-checksums: every one was found and holds), whether the
     bytes differ or not
  1  no file failed, but some yielded none (with --find-maps, no table),
     or no file was found; with --compare, they differ (also when only one
     file yielded an identification) or a checksum of the tuned file
     fails, and with --require-checksums also when its checksums were not
     checked, or not all of them
  2  usage error, some file or folder could not be read, or the output
     could not be written)help";

// Declares the options and the rules between them. Nothing is read yet: values reach `options`
// when main() calls parse(). An option has to be declared before another can name it in needs() or
// excludes(), hence --type before --all, --recursive before --include, --compare before --maps and
// --maps before --cells.
Given describeOptions(CLI::App& app, Options& options) {
    std::vector<std::string> allowed;
    for (const kvarnol::ControlUnitType& type : kvarnol::controlUnitTypes)
        allowed.emplace_back(type.id);
    allowed.emplace_back(autoTypeName);

    // The check ignores letter case but leaves the value as it was typed, so the lookup in
    // identifyOptions() meets it in whatever case the user chose.
    auto* type = app.add_option("--type", options.type, typeOptionHelp())
                     ->type_name("TYPE")
                     ->check(CLI::IsMember(allowed, CLI::ignore_case));
    auto* json = app.add_flag("--json", options.json, "One JSON object per file, one per line");
    auto* csv = app.add_flag("--csv", options.csv, "One CSV record per identification");
    auto* all = app.add_flag("--all", options.all,
                             "Try every type on each file and report each that\n"
                             "yields")
                    ->excludes(type);
    auto* context = app.add_option("--context", options.context,
                                   "Show each identification's window and N bytes\n"
                                   "(0 to 4096) on either side of its marker")
                        ->type_name("N")
                        ->check(CLI::Range(0, largestContext));
    auto* recursive = app.add_flag("-r,--recursive", options.recursive,
                                   "Identify the regular files in the folders given,\n"
                                   "and below them, sorted by path; links inside are\n"
                                   "not followed");
    auto* include = app.add_option("--include", options.include,
                                   "Only files found in folders whose name matches\n"
                                   "GLOB, letter case ignored (for example '*.bin')")
                        ->type_name("GLOB")
                        ->needs(recursive);
    app.add_flag("--checksums", options.checksums,
                 "Under a file's checksums, each one that fails,\n"
                 "with its range and its stored and computed value;\n"
                 "with --compare under each file's checksums");
    auto* compare = app.add_flag("--compare", options.compare,
                                 "Tell whether the identifications of the two files\n"
                                 "given, ORIGINAL and TUNED, agree, and which bytes\n"
                                 "differ");
    app.add_flag("--ranges", options.ranges,
                 "With --compare, list every range of differing\n"
                 "bytes that is kept, not only the first 20")
        ->needs(compare);
    app.add_flag("--require-checksums", options.requireChecksums,
                 "With --compare, exit with status 1 also when the\n"
                 "tuned file's checksums were not checked, or not\n"
                 "all of them")
        ->needs(compare);
    auto* maps = app.add_option("--maps", options.maps,
                                "With --compare, tell which items of the map\n"
                                "definition (XDF) the two files differ in")
                     ->type_name("DEFINITION")
                     ->needs(compare);
    // --cells needs --maps and --maps needs --compare, so the parser also turns down --cells
    // outside a comparison, though the rule here names only the nearest requirement.
    app.add_flag("--cells", options.cells,
                 "With --maps, every changed cell of each changed\n"
                 "item, also in JSON, not only the largest change")
        ->needs(maps);
    auto* findMaps = app.add_flag("--find-maps", options.findMaps,
                                  "List the calibration tables found in each file by\n"
                                  "their structure, without a map definition");
    // Takes any number of names, even none: how many are right depends on --compare, which is
    // known only after parsing, so checkFileCount() judges it. The empty type name keeps the
    // parser's own word for the value out of the help.
    app.add_option("FILE", options.files,
                   "Control-unit files (.BIN) to identify, and with -r\n"
                   "folders")
        ->type_name("");
    // An exclusion works both ways in CLI11, so one call per pair is enough, whichever option
    // comes first on the command line.
    json->excludes(csv);
    // A new option that makes no sense in a comparison must be added to this list, or the parser
    // will accept it next to --compare.
    for (CLI::Option* other : {csv, all, context, recursive, include})
        compare->excludes(other);
    // --ranges, --require-checksums, --maps and --cells are not in the list because they need
    // --compare, which is, so they are turned down with --find-maps all the same.
    for (CLI::Option* other : {compare, type, csv, all, context, recursive, include})
        findMaps->excludes(other);
    app.formatter(std::make_shared<HelpFormatter>());
    app.failure_message(usageErrorMessage);
    app.footer(outputHelp);
    // KVARNOL_VERSION must be a string literal, as it is joined to the text before it at compile
    // time. --version ends parsing with an exception, as --help does, so main() handles both in
    // one place.
    app.set_version_flag("--version", "kvarnol-id " KVARNOL_VERSION);
    return {context, include};
}

// What the parser cannot check: how many files there are.
void checkFileCount(const Options& options) {
    // Thrown as a parser error inside main()'s try, so a wrong count gets the same one-line
    // message and exit status as other usage errors. run() relies on this test: it takes files[0]
    // and files[1] without looking at the size.
    if (options.compare && options.files.size() != 2)
        throw CLI::ValidationError("--compare takes two files: --compare ORIGINAL TUNED");
    if (!options.compare && options.files.empty())
        throw CLI::ValidationError("no FILE given");
}

IdentifyOptions identifyOptions(const Options& options, const Given& given) {
    IdentifyOptions identify;
    // --all excludes --type, so the order of the two tests decides nothing. With neither,
    // options.type is "auto", no type is found and the default of IdentifyOptions stays.
    if (options.all) {
        identify.types = IdentifyOptions::Types::Every;
    } else if (const auto* type = kvarnol::controlUnitTypeById(options.type)) {
        identify.types = IdentifyOptions::Types::Chosen;
        identify.chosen = type;
    }
    // Asks whether the option was given, not whether its value is above 0: with --context 0
    // contextBytes holds 0, and run() still takes that as a wish for evidence and checksum ranges.
    // Without the option it is left untouched.
    if (given.context->count() > 0)
        identify.contextBytes = options.context;
    return identify;
}

OutputFormat outputFormat(const Options& options) {
    if (options.json)
        return OutputFormat::Json;
    return options.csv ? OutputFormat::Csv : OutputFormat::Plain;
}

ExitStatus run(const Options& options, const Given& given) {
    const IdentifyOptions identify = identifyOptions(options, given);
    // --context asks for the failing checksums' ranges as well. In a comparison it cannot be
    // given, so there --checksums alone decides.
    const bool checksumRanges = options.checksums || identify.contextBytes.has_value();
    // The three modes part here, with the batch as what remains. The parser refuses --find-maps
    // together with --compare, so the order of these two tests does not matter.
    if (options.findMaps)
        return runFindMaps(options.files, outputFormat(options));
    // The order of the files carries meaning: the first is the original, the second the tuned one.
    // --maps counts as given when its text is not empty, and goes on as an optional, so that "no
    // definition" is told apart from a path.
    if (options.compare)
        return runCompare(options.files[0], options.files[1], identify,
                          {.format = outputFormat(options),
                           .checksumRanges = checksumRanges,
                           .everyRange = options.ranges,
                           .requireChecksums = options.requireChecksums,
                           .mapsDefinition = options.maps.empty()
                                                 ? std::nullopt
                                                 : std::optional<std::string>(options.maps),
                           .everyCell = options.cells});

    BatchOptions batch;
    batch.arguments = options.files;
    batch.walk.recursive = options.recursive;
    // Set only when --include was given, so that a batch without it keeps the walk's own default
    // instead of an empty pattern.
    if (given.include->count() > 0)
        batch.walk.include = options.include;
    batch.identify = identify;
    batch.output.format = outputFormat(options);
    // The shape follows the option, not the result: with --all, a file that a single type matches
    // still gets the "types" array, so a reader of the JSON meets one form throughout a run.
    batch.output.jsonShape = options.all ? JsonShape::EveryType : JsonShape::OneType;
    // The CSV columns must be the same for the whole output, so they depend on --context and not
    // on what a file yields. --context 0 adds them too.
    batch.output.evidence = identify.contextBytes.has_value();
    batch.output.checksumRanges = checksumRanges;
    return runBatch(batch);
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the parser, which may itself print: the help holds characters such as "×"
    // and "→", which a Windows console shows rightly only once it is set to UTF-8.
    prepareStandardStreams();
    CLI::App app{"Finds the identification string of engine control-unit files, the same way\n"
                 "as Kvarnol's panels do.",
                 "kvarnol-id"};
    // Options begin with "-" on Windows too: "/work/a.bin" is a file.
    app.allow_windows_style_options(false);
    Options options;
    const Given given = describeOptions(app, options);
    // The parser's exceptions carry exit codes of their own; --help and --version come as
    // exceptions with code 0. app.exit() prints what belongs to each and returns its code, and
    // anything but 0 becomes the one status for usage errors, so that callers see no code beyond
    // those the help lists.
    try {
        app.parse(argc, argv);
        // Not reached with --help or --version, for which parse() has already thrown, so these
        // need no FILE.
        checkFileCount(options);
    } catch (const CLI::ParseError& error) {
        // --help ends here as well, successfully.
        return app.exit(error) == 0 ? Success : UsageErrorOrFailure;
    }
    // Stands outside the try, so that an error in the work itself is not reported as a mistake on
    // the command line.
    return run(options, given);
}
