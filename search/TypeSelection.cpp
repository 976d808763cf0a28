#include "search/TypeSelection.h"

namespace kvarnol {

std::vector<std::string_view> typeItems(Panel panel) {
    std::vector<std::string_view> items;
    for (const ControlUnitType& type : controlUnitTypes)
        items.push_back(type.displayName);
    if (panel == Panel::Upper)
        items.push_back(unknownTypeItem);
    return items;
}

std::string itemText(int index) {
    const auto items = typeItems(Panel::Upper);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return std::string(items[static_cast<std::size_t>(index)]);
}

void loadType(SearchState& state, int index) {
    if (index < 0 || index >= static_cast<int>(controlUnitTypes.size()))
        return;
    state.type = controlUnitTypes[static_cast<std::size_t>(index)];
}

void chooseUpperType(SearchState& state, const TypeChoice& choice) {
    state.upperChoice = choice;
    loadType(state, choice.index);
    state.unknownTypeMode = choice.index == unknownTypeIndex;
    if (state.unknownTypeMode)
        state.type = {.id = {},
                      .displayName = unknownTypeItem,
                      .marker = {},
                      .backOffset = unknownTypeBackOffset,
                      .windowLength = unknownTypeWindowLength,
                      .scansOnAfterMatch = state.type.scansOnAfterMatch};
}

void chooseLowerType(SearchState& state, const TypeChoice& choice) {
    state.lowerChoice = choice;
    loadType(state, choice.index);
}

} // namespace kvarnol
