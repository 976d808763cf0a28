#include "ScanPass.h"
#include "IdCharTable.h"
#include "IoError.h"
#include "Texts.h"

#include <charconv>
#include <cstring>
#include <string>

namespace kvarnol {

namespace {
constexpr std::int64_t progressInterval = 1000;

// The first position from `position` on that shows a progress text (1, 1001, 2001 ...).
std::int64_t firstProgressPointFrom(std::int64_t position) {
    return position + (progressInterval + 1 - position % progressInterval) % progressInterval;
}
} // namespace

ScanPass::ScanPass(SearchState& state, SearchWindow& window, ForwardReader& reader,
                   MatchHandler onMatch)
    : state_(state), window_(window), reader_(reader), onMatch_(std::move(onMatch)),
      progressText_(StatusText::ScanningPrefix) {}

void ScanPass::run() {
    const auto first = byteOfHexText(state_.Marker1);
    const auto second = byteOfHexText(state_.Marker2);
    const auto third = byteOfHexText(state_.Marker3);
    while (examineUpToFirstMarkerByte(first)) {
        if (!nextByteIs(second) || !nextByteIs(third))
            continue;
        reportMatch();
        if (state_.RepeatSearch != 1)
            return;
    }
}

// Examines bytes as first marker bytes until one equals `first` (true) or
// the file ends (false). An empty marker equals no byte.
bool ScanPass::examineUpToFirstMarkerByte(std::optional<std::uint8_t> first) {
    while (!reader_.atEnd()) {
        const auto bytes = reader_.buffered();
        const std::int64_t next = reader_.position() + 1;
        if (bytes.empty()) { // the file has become shorter than it was
            showProgressTexts(next, next);
            throw IoError::readBeyondEndOfFile();
        }
        const void* hit = first ? std::memchr(bytes.data(), *first, bytes.size()) : nullptr;
        const std::size_t examined =
            hit ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes.data()) + 1
                : bytes.size();
        showProgressTexts(next, next + static_cast<std::int64_t>(examined) - 1);
        reader_.consume(examined);
        if (hit)
            return true;
    }
    return false;
}

// Reads the next byte, if there is one, and tells whether it is `marker`.
bool ScanPass::nextByteIs(std::optional<std::uint8_t> marker) {
    if (reader_.atEnd())
        return false;
    const std::uint8_t byte = reader_.readByte();
    return marker && byte == *marker;
}

void ScanPass::showProgressTexts(std::int64_t fromPosition, std::int64_t toPosition) {
    if (nextProgressPoint_ < fromPosition) // it was read as a second or third marker byte
        nextProgressPoint_ = firstProgressPointFrom(fromPosition);
    for (; nextProgressPoint_ <= toPosition; nextProgressPoint_ += progressInterval)
        showProgressText(nextProgressPoint_);
}

// One text every 1000 bytes adds up on large files: the text is built in
// place rather than anew each time.
void ScanPass::showProgressText(std::int64_t position) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), position).ptr;
    progressText_.resize(StatusText::ScanningPrefix.size());
    progressText_.append(digits, end);
    window_.setStatus(progressText_);
    window_.repaintStatus(SearchWindow::Repaint::WhenDue);
}

void ScanPass::reportMatch() {
    state_.MarkerPos = reader_.position() - 2;
    window_.setStatus(
        std::string(state_.ErrorShown == 1 ? StatusText::Error : StatusText::Analysing));
    window_.repaintStatus(SearchWindow::Repaint::Now);
    onMatch_();
}

} // namespace kvarnol
