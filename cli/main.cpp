// kvarnol-id: finds the identification string of control-unit files from
// the command line, with the same search as the panels of Kvarnol.

#include "ControlUnitProfile.h"
#include "Identify.h"
#include "Output.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvarnol::cli;

enum ExitStatus {
    EveryFileIdentified = 0,
    SomeFileWithoutIdentification = 1,
    UsageErrorOrFailedFile = 2,
};

struct TypeName {
    std::string_view name;
    int row; // in kvarnol::ControlUnitProfiles
};

constexpr std::array<TypeName, 4> typeNames{{
    {"edc", 0},
    {"me7", 1},
    {"siemens", 2},
    {"marelli", 3},
}};
constexpr std::string_view autoTypeName = "auto";

struct Options {
    std::string type{autoTypeName};
    bool json = false;
    std::vector<std::string> files;
};

std::optional<int> rowOfTypeName(std::string_view name) {
    for (const TypeName& typeName : typeNames)
        if (typeName.name == name)
            return typeName.row;
    return std::nullopt;
}

std::string typeOptionHelp() {
    std::string help = "Kind of control unit:";
    for (const TypeName& typeName : typeNames) {
        std::string name(typeName.name);
        name.resize(9, ' ');
        help += "\n  " + name + std::string(kvarnol::ControlUnitProfiles[typeName.row].ItemText);
    }
    help += "\n  auto     each of them in the order Magnetti Marelli, Siemens,"
            "\n           Bosch Motronic ME7.xx, Bosch EDCxxx, up to the first"
            "\n           that yields an identification";
    return help;
}

constexpr const char* outputHelp = R"(Output:
  For each FILE, in the order given, the line "FILE: TYPE" and then one line
  "  @POSITION  IDENTIFICATION" per match, POSITION being the 1-based position
  of the marker's first byte in the file; or "FILE: no identification found".
  A file that cannot be read gives "FILE: error: MESSAGE" on standard error,
  and the next file is still done.
  With --json, one JSON object per FILE, one per line:
    {"file": FILE, "type": TYPE or null, "identifications": [TEXT, ...],
     "positions": [POSITION, ...]}
  or, for a file that cannot be read, {"file": FILE, "error": MESSAGE}.
  File names that start with a dash go after "--".

Exit status:
  0  every file yielded at least one identification
  1  no file failed, but some yielded none
  2  usage error, or some file could not be read)";

void describeOptions(CLI::App& app, Options& options) {
    std::vector<std::string> allowed;
    for (const TypeName& typeName : typeNames)
        allowed.emplace_back(typeName.name);
    allowed.emplace_back(autoTypeName);

    app.add_option("--type", options.type, typeOptionHelp())
        ->type_name("TYPE")
        ->check(CLI::IsMember(allowed))
        ->capture_default_str();
    app.add_flag("--json", options.json, "One JSON object per file, one per line");
    app.add_option("FILE", options.files, "Control-unit files (.BIN) to identify")
        ->type_name("")
        ->required();
    app.footer(outputHelp);
}

FileReport identify(const std::string& path, std::optional<int> fixedRow) {
    return fixedRow ? identifyAsType(path, *fixedRow) : identifyTryingEachKnownType(path);
}

ExitStatus identifyAll(const Options& options) {
    const std::optional<int> fixedRow = rowOfTypeName(options.type);
    bool someFailed = false;
    bool someUnidentified = false;
    for (const std::string& path : options.files) {
        const FileReport report = identify(path, fixedRow);
        if (options.json)
            printJson(report, std::cout);
        else
            printPlain(report, std::cout, std::cerr);
        std::cout.flush();
        someFailed |= report.error.has_value();
        someUnidentified |= report.identifications.empty();
    }
    if (someFailed)
        return UsageErrorOrFailedFile;
    return someUnidentified ? SomeFileWithoutIdentification : EveryFileIdentified;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Finds the identification string of engine control-unit files, the same way as "
                 "Kvarnol's panels do.",
                 "kvarnol-id"};
    Options options;
    describeOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help ends here as well, successfully.
        return app.exit(error) == 0 ? EveryFileIdentified : UsageErrorOrFailedFile;
    }
    return identifyAll(options);
}
