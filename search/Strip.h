#pragma once

#include "search/SearchState.h"
#include "search/WindowView.h"

#include <optional>
#include <string>

namespace kvarnol {

// What the comparison strip says of a file: its numbers with their
// captions ("HW 0261207436   SW 1037362287   díl 06A906032HJ ..."), marked
// where `other`, the other panel's file, has another or none, and the
// state of its checksums; or why neither could be read.
StripFileRows stripRowsOf(Panel panel, const FileDetails& details,
                          const FileDetails* markedAgainst = nullptr);

// "Rozdílné bajty: 1284, úseky: 37", with the sizes when they differ;
// "Soubory jsou shodné bajt po bajtu."
std::string byteDifferenceText(const FileDifference& difference);
// Why the two files could not be compared.
std::string notComparedText(const std::string& reason);

} // namespace kvarnol
