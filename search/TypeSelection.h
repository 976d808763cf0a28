#pragma once

#include "search/SearchState.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvarnol {

// The upper drop-down's fifth item. It is no type: it lets the upper panel
// try the known types in turn, up the list from its last known type, until
// one yields. Choosing it empties the markers (a scan with it alone finds
// nothing) and sets this window; whether the scan goes on after a match
// stays as the previous choice left it.
inline constexpr int unknownTypeIndex = 4;
inline constexpr std::string_view unknownTypeItem = "Neznámý typ";
inline constexpr int unknownTypeBackOffset = 25;
inline constexpr int unknownTypeWindowLength = 60;

// The items of a panel's type drop-down, in order: the known types, and in
// the upper panel "Neznámý typ".
std::vector<std::string_view> typeItems(Panel panel);

// The text a drop-down shows with item `index` selected, "" for none (-1).
std::string itemText(int index);

// Loads the known type at drop-down index `index` (0 to 3) into the state:
// its markers, its window and whether the scan goes on after a match. Any
// other index changes nothing.
void loadType(SearchState& state, int index);

// The user has changed a panel's type drop-down: it now shows `choice`.
// The upper drop-down's choice also switches the unknown-type mode on or
// off; the lower drop-down's leaves it alone.
void chooseUpperType(SearchState& state, const TypeChoice& choice);
void chooseLowerType(SearchState& state, const TypeChoice& choice);

} // namespace kvarnol
