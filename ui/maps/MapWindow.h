#pragma once

#include "search/WindowView.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;
class ShadeLegend;

// A changed map in a window of its own: its grid with the axes' values on
// both edges, each cell's value in the tuned file and, where it differs,
// the original's under it; the change drawn as colour, warmer where the
// tuned value is higher, cooler where lower, white where equal, with a
// legend of the scale. The cells' texts are what a screen reader reads.
// A changed region's bytes come with the layout they are shown in, which
// the user may change: the cell's size and byte order, and the columns.
class MapWindow : public QWidget {
    Q_OBJECT

public:
    explicit MapWindow(QWidget* owner);

    void showGrid(const kvarnol::MapGrid& grid);

    // The colour of a shade from -1 (the largest fall) through 0 to 1 (the
    // largest rise).
    static QColor colourOf(double shade);

signals:
    // The user set another layout for the region shown.
    void layoutChanged(kvarnol::RegionLayout layout);

private:
    void createLayoutControls();
    void showLayout(const std::optional<kvarnol::RegionLayout>& layout);
    void tellLayout();

    QWidget* layoutRow_;
    QComboBox* cellKind_;
    QSpinBox* columns_;
    QLabel* title_;
    QLabel* columnsCaption_;
    QLabel* rowsCaption_;
    QTableWidget* table_;
    ShadeLegend* legend_;
};
