#pragma once

#include "ForwardReader.h"
#include "SearchState.h"
#include "SearchWindow.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kvarnol {

// One pass over an open file for the three marker bytes of the search
// state, from the reader's position to the end of the file, or to the first
// match when RepeatSearch is not 1.
//
// The counter of the rules is the reader's position. Every byte is examined
// once: a byte that fails as a second or third marker byte is used up and
// is not tried as a first one, and matches never overlap. The progress
// text is shown for bytes 1, 1001, 2001 ... when they are examined as first
// marker bytes. Instead of turning every byte into its hex text, the pass
// jumps to the next byte equal to the first marker, and works out from the
// counter which progress texts lie on the way.
class ScanPass {
public:
    using MatchHandler = std::function<void()>;

    ScanPass(SearchState& state, SearchWindow& window, ForwardReader& reader, MatchHandler onMatch);

    void run();

private:
    bool examineUpToFirstMarkerByte(std::optional<std::uint8_t> first);
    bool nextByteIs(std::optional<std::uint8_t> marker);
    void showProgressTexts(std::int64_t fromPosition, std::int64_t toPosition);
    void showProgressText(std::int64_t position);
    void reportMatch();

    SearchState& state_;
    SearchWindow& window_;
    ForwardReader& reader_;
    MatchHandler onMatch_;
    std::int64_t nextProgressPoint_ = 1;
    std::string progressText_;
};

} // namespace kvarnol
