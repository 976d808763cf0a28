/*
 * Turns plain bytes into a Setup ready to run. fromBytes takes a choice byte, then a shrink byte
 * if the choice asks for one, and treats the rest as the file; applyRow supplies the markers and
 * window. Empty input is valid and gives row 0 in the lower panel with an empty file.
 */
#include "Scenario.h"

#include <algorithm>

namespace scenario {

// Leaves repeatSearch alone, so the caller has to set it.
void applyRow(reference::Setup& setup, int row) {
    if (row == reference::unknownTypeIndex) {
        setup.marker1 = setup.marker2 = setup.marker3 = "";
        setup.backOffset = 25;
        setup.idLength = 60;
        return;
    }
    const reference::Profile& profile = reference::knownProfiles()[static_cast<std::size_t>(row)];
    setup.marker1 = profile.marker1;
    setup.marker2 = profile.marker2;
    setup.marker3 = profile.marker3;
    setup.backOffset = profile.backOffset;
    setup.idLength = profile.idLength;
}

reference::Setup fromBytes(std::span<const std::uint8_t> input) {
    reference::Setup setup;
    const std::uint8_t choice = input.empty() ? 0 : input[0];
    input = input.subspan(std::min<std::size_t>(1, input.size()));

    // The values 5, 6 and 7 wrap round to rows 0, 1 and 2.
    const int row = (choice & 7) % 5;
    applyRow(setup, row);
    setup.repeatSearch =
        row == reference::unknownTypeIndex
            ? ((choice & repeat) ? 1 : 0)
            : reference::knownProfiles()[static_cast<std::size_t>(row)].repeatSearch;
    setup.errorShown = (choice & errorShown) ? 1 : 0;
    std::uint8_t mode = choice & (3 << 4);
    if (mode == upperNormal && row == reference::unknownTypeIndex)
        mode = upperUnknownType;
    switch (mode) {
    case upperUnknownType:
        setup.upperPanel = true;
        setup.unknownTypeMode = 1;
        setup.typeIndex = row;
        break;
    case upperNormal:
        setup.upperPanel = true;
        setup.typeIndex = row;
        break;
    case upperNoItem:
        setup.upperPanel = true;
        setup.typeIndex = -1;
        break;
    default: // the lower drop-down has no "Neznámý typ"
        // Row 4 selects nothing here, but its empty markers stay in the setup.
        setup.typeIndex = row < reference::unknownTypeIndex ? row : -1;
    }

    std::int64_t cut = 0;
    if ((choice & shrinks) && !input.empty()) {
        // The sum is an int, so 255 gives 256 rather than wrapping to 0.
        cut = input[0] + 1;
        input = input.subspan(1);
    }
    setup.bytes.assign(input.begin(), input.end());
    // With ten file bytes and a shrink byte of 4, five stay readable. A cut larger than the file
    // leaves 0.
    setup.readableSize = std::max<std::int64_t>(0, static_cast<std::int64_t>(input.size()) - cut);
    return setup;
}

} // namespace scenario
