#pragma once

#include "engine/ByteRange.h"
#include "engine/IdentityPart.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvarnol {

// The numbers a workshop identifies a firmware file by, as the file keeps
// them in plain text. Each is found or absent, never guessed.
//  - hardware: the control unit maker's hardware number, ten digits
//    beginning 0261 (petrol) or 0281 (diesel), "0261207436";
//  - software: the maker's software number, ten digits beginning 1037 or
//    1039, "1037362287": what a calibration is known by. Standing alone,
//    directly after the hardware number ("02612074361037362287", where
//    text such as "4.1.3" may run on right after the twenty digits), or
//    directly followed by the calibration name ("1037530725P785E82A");
//  - part, component, version: the three of the carmaker's block that the
//    car's diagnostics show. The part number is the carmaker's
//    ("06A906032HJ": three letters or digits, six digits, up to three
//    letters) or another maker's ("006410010A0": six digits or more, then
//    digits and capitals, 9 to 12 in all); the version is four digits or a
//    capital and three digits ("0002", "V003"). The block is kept in one of
//    two layouts. ME7's: part number padded with blanks to 12 characters,
//    component text padded to 20, and version,
//      "06A906032HJ 1.8L R4/5VT         0002";
//    MED17's: part number padded to 13, version, system name (20), engine
//    (20, the component shown) and engine code, each after a blank,
//      "8S0907404L   0001 MED 17.1.62          R5 2.5l TFSI         DNWA".
//    Trailing blanks are trimmed; letter case is as in the file.
struct FirmwareNumbers {
    std::optional<std::string> hardware;
    std::optional<std::string> software;
    std::optional<std::string> part;
    std::optional<std::string> component;
    std::optional<std::string> version;

    bool empty() const { return !hardware && !software && !part && !component && !version; }
    bool operator==(const FirmwareNumbers&) const = default;
};

// Where the file keeps one of the numbers: the bytes of its field, the
// blanks that pad it to its width included (a part number's field of 12 or
// 13 characters, a component's of 20).
using NumberPlace = ByteRange;

// The places of the numbers found, kept apart from the numbers: two files
// agree on a number wherever each keeps it.
struct FirmwareNumberPlaces {
    std::optional<NumberPlace> hardware;
    std::optional<NumberPlace> software;
    std::optional<NumberPlace> part;
    std::optional<NumberPlace> component;
    std::optional<NumberPlace> version;

    bool operator==(const FirmwareNumberPlaces&) const = default;
};

// One of the numbers, for going through them in order: its name for
// scripts, where its value is kept, where its place, and the part of the
// identification it is when two files are compared.
struct FirmwareNumberField {
    std::string_view id;
    std::optional<std::string> FirmwareNumbers::*value;
    std::optional<NumberPlace> FirmwareNumberPlaces::*place;
    IdentityPart part;
};

inline constexpr std::array<FirmwareNumberField, 5> firmwareNumberFields{{
    {"hardware", &FirmwareNumbers::hardware, &FirmwareNumberPlaces::hardware,
     IdentityPart::Hardware},
    {"software", &FirmwareNumbers::software, &FirmwareNumberPlaces::software,
     IdentityPart::Software},
    {"part", &FirmwareNumbers::part, &FirmwareNumberPlaces::part, IdentityPart::Part},
    {"component", &FirmwareNumbers::component, &FirmwareNumberPlaces::component,
     IdentityPart::Component},
    {"version", &FirmwareNumbers::version, &FirmwareNumberPlaces::version, IdentityPart::Version},
}};

} // namespace kvarnol
