#pragma once

#include "comparison/FoundMapChanges.h"
#include "comparison/KeptFile.h"
#include "engine/ControlUnitType.h"
#include "engine/FileLayer.h"
#include "engine/FirmwareNumbers.h"
#include "engine/IdentityComparison.h"
#include "engine/Me7Checksums.h"
#include "engine/RegionLayout.h"
#include "engine/Scan.h"
#include "maps/MapChanges.h"
#include "maps/MapDefinition.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvarnol {

// Which panel an operation serves.
enum class Panel { Lower, Upper };

// What a panel's type drop-down shows: its selected item, -1 when none is,
// and its text, which the user may have typed.
struct TypeChoice {
    int index = -1;
    std::string text;
};

// The identifications a panel's scan found, in file order.
using Found = std::vector<std::string>;

// What the window shows of a file beside its identifications: the numbers
// it carries and whether its checksums hold; or why they could not be read.
struct FileDetails {
    FirmwareNumbers numbers;
    FirmwareNumberPlaces numberPlaces;
    Me7ChecksumReport checksums;
    std::optional<std::string> unreadable; // the error box's text
};

// What a panel's latest scan found.
struct PanelFindings {
    std::string path; // of the file scanned
    Found lines;
    std::vector<Match> matches;         // the identifications, where each stands
    std::string typeId;                 // of the type whose pass found them
    std::optional<FileDetails> details; // once the scan has ended
    std::shared_ptr<KeptFile> file;     // once the scan has ended
};

// The one search state of the program, shared by both panels: whichever
// type was chosen last, in either drop-down, decides the next scan in
// either panel. Nothing of it is saved. The model's thread alone reads and
// writes it. The rules' names of the fields
// stand beside them.
struct SearchState {
    // What the next scan looks for (Marker1, Marker2, Marker3, BackOffset,
    // IdLength, RepeatSearch): the type chosen last in either drop-down, or
    // loaded by the unknown-type retry. Its markers are empty at the start
    // and after "Neznámý typ": a scan then finds nothing.
    ControlUnitType type{};
    bool unknownTypeMode = false; // UnknownTypeMode: the upper drop-down's latest choice
                                  // was "Neznámý typ"
    // The drop-downs start with the first type's text and no item selected.
    // The unknown-type retry moves the upper one's selection up the list.
    TypeChoice upperChoice{-1, std::string(controlUnitTypes[0].displayName)};
    TypeChoice lowerChoice{-1, std::string(controlUnitTypes[0].displayName)};
    std::string fileName;          // SearchFileName
    bool notFoundReported = false; // ErrorShown: from the first not-found report on
    // The panel the running scan serves (ActivePanel) is the scan's own:
    // PanelScan.
    PanelFindings upperFindings;
    PanelFindings lowerFindings;
    // The map definition chosen last, and the maps the two panels' files
    // differ in by it, once both have been read. The changes point into
    // the definition.
    std::string definitionName;
    std::shared_ptr<const maps::MapDefinition> definition;
    std::optional<maps::MapChanges> mapChanges;
    // The tables found without a definition that the files differ in, and
    // the regions outside them (with a definition, the tables apart from
    // its items).
    std::optional<FoundChanges> foundChanges;
    // What each row of the strip's list shows: a changed item of the
    // definition, a found table or a region, by its index.
    struct ListedChange {
        enum class Kind { Item, FoundMap, Region };
        Kind kind;
        std::size_t index;
    };
    std::vector<ListedChange> listedChanges;
    // The region whose grid is shown, and in which layout.
    std::optional<std::size_t> shownRegion;
    RegionLayout regionLayout;
    // How the two panels' files compare, once both have been read.
    std::optional<IdentityVerdict> verdict;

    TypeChoice& choice(Panel panel) { return panel == Panel::Upper ? upperChoice : lowerChoice; }
    PanelFindings& findings(Panel panel) {
        return panel == Panel::Upper ? upperFindings : lowerFindings;
    }
    Found& found(Panel panel) { return findings(panel).lines; }
};

} // namespace kvarnol
