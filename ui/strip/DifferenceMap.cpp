/*
 * Keeps a copy of the last difference given and paints it as a framed bar. No pixels are stored:
 * each paint has marks() and hatchedFrom() work them out from the current width through pixelOf().
 * Both return early when no difference is held, since pixelOf() reads the optional unchecked.
 */
#include "ui/strip/DifferenceMap.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor BarColour(0xFF, 0xFF, 0xFF);
const QColor FrameColour(0x80, 0x80, 0x80);
const QColor MarkColour(0xC0, 0x00, 0x00);

} // namespace

DifferenceMap::DifferenceMap(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Rozložení rozdílů v souborech"));
}

void DifferenceMap::showDifference(const kvarnol::FileDifference& difference) {
    difference_ = difference;
    QWidget::show();
    update();
}

void DifferenceMap::clear() {
    difference_.reset();
    hide();
}

// The bar's pixels inside its frame stand for the larger file's bytes in
// equal shares.
int DifferenceMap::pixelOf(std::int64_t position) const {
    const std::int64_t larger = std::max(difference_->originalSize, difference_->tunedSize);
    // Positions count from 1: at width 102 and 1000 bytes, byte 1 gives pixel 0 and byte 1000
    // gives 999 * 100 / 1000 = 99, the last inside the frame.
    return static_cast<int>((position - 1) * (width() - 2) / std::max<std::int64_t>(1, larger));
}

// A range covers the pixels of its first and last byte.
QList<QPair<int, int>> DifferenceMap::marks() const {
    QList<QPair<int, int>> marks;
    if (!difference_ || width() <= 2)
        return marks;
    for (const kvarnol::ByteRange& range : difference_->ranges) {
        const int first = pixelOf(range.first);
        const int last = std::max(first, pixelOf(range.last));
        // Marks that merely touch join too: 3 to 5 and then 6 to 6 become 3 to 6. Comparing with
        // the last mark alone relies on ascending ranges.
        if (!marks.isEmpty() && first <= marks.last().second + 1)
            marks.last().second = std::max(marks.last().second, last);
        else
            marks.append({first, last});
    }
    return marks;
}

std::optional<int> DifferenceMap::hatchedFrom() const {
    if (!difference_ || !difference_->rangesCut() || difference_->ranges.empty())
        return std::nullopt;
    return pixelOf(difference_->ranges.back().last) + 1;
}

void DifferenceMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(FrameColour);
    painter.setBrush(BarColour);
    // The pen's outline reaches one pixel past the rectangle's right and bottom, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    for (const auto& [first, last] : marks())
        painter.fillRect(1 + first, 1, last - first + 1, height() - 2, MarkColour);
    if (const auto from = hatchedFrom())
        painter.fillRect(1 + *from, 1, width() - 2 - *from, height() - 2,
                         QBrush(MarkColour, Qt::BDiagPattern));
}
