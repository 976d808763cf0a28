#pragma once

#include "engine/FileDifference.h"

#include <QWidget>

#include <optional>

// A picture of where two files differ: a bar as long as the larger file,
// each range of differing bytes marked at its place, at least a pixel
// wide however short it is, so that a few changes in one area and changes
// everywhere are told apart at a glance. When there were more ranges than
// are kept, the bar past the last one kept is hatched: there are more, and
// where is not known.
class DifferenceMap : public QWidget {
    Q_OBJECT

public:
    explicit DifferenceMap(QWidget* parent);

    void showDifference(const kvarnol::FileDifference& difference);
    void clear();

    // The marks as they are drawn: the first and last pixel of each.
    QList<QPair<int, int>> marks() const;
    // The first pixel of the hatched end; none when every range is kept.
    std::optional<int> hatchedFrom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixelOf(std::int64_t position) const;

    std::optional<kvarnol::FileDifference> difference_;
};
