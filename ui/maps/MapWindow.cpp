/*
 * Draws one map's grid in a window of its own: a table of values coloured by shade, a colour scale
 * under it and, for a grid that carries a layout, controls for cell size, byte order and columns.
 * showGrid() fills the table, then the scale, then the controls. A user's change goes the other
 * way: tellLayout() reads the controls and emits layoutChanged(), and the table stays as it is
 * until showGrid() is called again. Cells and scale both take their colours from
 * MapWindow::colourOf(), so they agree.
 */
#include "ui/maps/MapWindow.h"

#include "ui/qt/ModelText.h"
#include "ui/qt/UiFonts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace {

QStringList textsOf(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << fromModel(text);
    return list;
}

// The ends of the scale: the largest rise red, the largest fall blue; both
// stay light enough for black text, and tell apart for a red-green
// colour-blind eye.
const QColor Rise(0xE8, 0x4A, 0x2F);
const QColor Fall(0x3A, 0x7B, 0xD5);
constexpr double Strongest = 0.75; // of the way from white to either end

// Linear in each channel: share 0 gives `from`, 1 gives `to`. Callers keep the share within 0 to
// 1, so no channel leaves its range.
QColor blend(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(
        static_cast<float>(from.redF() + (to.redF() - from.redF()) * share),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * share),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * share));
}

} // namespace

// The scale under the grid: from the largest fall through equal to the
// largest rise, with their values.
class ShadeLegend : public QWidget {
public:
    explicit ShadeLegend(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("MapLegend"));
        setFixedHeight(34);
        setMinimumWidth(240);
    }

    void showScale(const kvarnol::MapGrid& grid) {
        fall_ = fromModel(grid.legendFall);
        equal_ = fromModel(grid.legendEqual);
        rise_ = fromModel(grid.legendRise);
        // The labels are painted rather than child widgets, so a screen reader gets the scale
        // through this name.
        setAccessibleName(fromModel(grid.legendReadAloud));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // drawRect() strokes one pixel beyond the right and bottom edges, so the bar is a pixel
        // narrower than the widget. The outline ends at row 14 and the texts start at 16.
        const QRect bar(0, 0, width() - 1, 14);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        // Three stops are enough: colourOf() is linear on each side of 0, so the gradient between
        // them matches the cells. A quarter of the way along is colourOf(-0.5).
        gradient.setColorAt(0, MapWindow::colourOf(-1));
        gradient.setColorAt(0.5, MapWindow::colourOf(0));
        gradient.setColorAt(1, MapWindow::colourOf(1));
        painter.fillRect(bar, gradient);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(bar);
        const QRect texts(0, 16, width(), height() - 16);
        painter.drawText(texts, Qt::AlignLeft | Qt::AlignVCenter, fall_);
        painter.drawText(texts, Qt::AlignHCenter | Qt::AlignVCenter, equal_);
        painter.drawText(texts, Qt::AlignRight | Qt::AlignVCenter, rise_);
    }

private:
    QString fall_;
    QString equal_;
    QString rise_;
};

MapWindow::MapWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("MapWindow"));
    setFont(UiFonts::sansSerif());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("MapTitle"));
    QFont titleFont = UiFonts::sansSerif(13);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    columnsCaption_ = new QLabel(this);
    columnsCaption_->setObjectName(QStringLiteral("MapColumns"));
    columnsCaption_->setAlignment(Qt::AlignHCenter);
    rowsCaption_ = new QLabel(this);
    rowsCaption_->setObjectName(QStringLiteral("MapRows"));
    rowsCaption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("MapGrid"));
    table_->setAccessibleName(QStringLiteral("Hodnoty mapy"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->verticalHeader()->hide();
    legend_ = new ShadeLegend(this);
    createLayoutControls();

    auto* layout = new QGridLayout(this);
    layout->addWidget(title_, 0, 0, 1, 2);
    layout->addWidget(layoutRow_, 4, 1);
    layout->addWidget(columnsCaption_, 1, 1);
    layout->addWidget(rowsCaption_, 2, 0);
    layout->addWidget(table_, 2, 1);
    layout->addWidget(legend_, 3, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    resize(640, 420);
}

// The cell's size and byte order, and the columns, of a region's grid.
void MapWindow::createLayoutControls() {
    layoutRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(layoutRow_);
    row->setContentsMargins(0, 0, 0, 0);
    cellKind_ = new QComboBox(layoutRow_);
    cellKind_->setObjectName(QStringLiteral("RegionCells"));
    // The order matters: showLayout() and tellLayout() both translate these indices, 0 for one
    // byte, 1 for two bytes little-endian, 2 for two bytes big-endian.
    cellKind_->addItems({QStringLiteral("1 bajt"), QStringLiteral("2 bajty, nižší první"),
                         QStringLiteral("2 bajty, vyšší první")});
    columns_ = new QSpinBox(layoutRow_);
    columns_->setObjectName(QStringLiteral("RegionColumns"));
    // A new spin box holds 0, so this moves it to 1. The signals are connected further down, so
    // that step is not reported as a user's change.
    columns_->setRange(1, 64);
    auto* cellsCaption = new QLabel(QStringLiteral("Buňka:"), layoutRow_);
    cellsCaption->setBuddy(cellKind_);
    auto* columnsCaption = new QLabel(QStringLiteral("Sloupců:"), layoutRow_);
    columnsCaption->setBuddy(columns_);
    row->addWidget(cellsCaption);
    row->addWidget(cellKind_);
    row->addSpacing(12);
    row->addWidget(columnsCaption);
    row->addWidget(columns_);
    row->addStretch(1);
    // activated comes only from the user's choice, while valueChanged also follows setValue(), so
    // showLayout() has to block it.
    connect(cellKind_, &QComboBox::activated, this, &MapWindow::tellLayout);
    connect(columns_, &QSpinBox::valueChanged, this, &MapWindow::tellLayout);
    layoutRow_->hide();
}

void MapWindow::showLayout(const std::optional<kvarnol::RegionLayout>& layout) {
    layoutRow_->setVisible(layout.has_value());
    if (!layout)
        return;
    // Held until the function returns. Without the blocker on the spin box, setValue() would run
    // tellLayout() and send the layout just received back as a user's request.
    const QSignalBlocker cells(cellKind_);
    const QSignalBlocker columns(columns_);
    cellKind_->setCurrentIndex(layout->cellBytes == 1                              ? 0
                               : layout->order == kvarnol::ByteOrder::littleEndian ? 1
                                                                                   : 2);
    columns_->setValue(static_cast<int>(layout->columns));
}

// Sends all three values, whichever control changed. One-byte cells go out as little-endian;
// showLayout() disregards the order for them.
void MapWindow::tellLayout() {
    const int kind = cellKind_->currentIndex();
    emit layoutChanged(
        {.cellBytes = kind == 0 ? 1 : 2,
         .order = kind == 2 ? kvarnol::ByteOrder::bigEndian : kvarnol::ByteOrder::littleEndian,
         .columns = static_cast<std::size_t>(columns_->value())});
}

// Shades beyond -1 and 1 count as those ends. Shade 0.5 gives share 0.375; 1 gives 0.75, which
// turns white into about (238, 119, 99); -2 counts as -1 and gives about (107, 156, 224).
QColor MapWindow::colourOf(double shade) {
    const double share = std::clamp(shade, -1.0, 1.0) * Strongest;
    return share >= 0 ? blend(Qt::white, Rise, share) : blend(Qt::white, Fall, -share);
}

// Each cell: the tuned value, and under it the original's where it
// differs; read aloud as the model words it.
void MapWindow::showGrid(const kvarnol::MapGrid& grid) {
    setWindowTitle(fromModel(grid.windowTitle));
    title_->setText(fromModel(grid.heading));
    columnsCaption_->setText(fromModel(grid.columnsCaption));
    rowsCaption_->setText(fromModel(grid.rowsCaption));
    // Deletes the old items and header labels but keeps the table's dimensions, so the counts are
    // set next and the labels after them.
    table_->clear();
    // The rows' values stand in the grid's first column, under a header
    // that says what they are.
    const int columns = static_cast<int>(grid.columns.size()) + 1;
    table_->setColumnCount(columns);
    table_->setRowCount(static_cast<int>(grid.rows.size()));
    table_->setHorizontalHeaderLabels(QStringList{fromModel(grid.corner)} + textsOf(grid.columns));
    for (std::size_t row = 0; row < grid.rows.size(); ++row) {
        auto* value = new QTableWidgetItem(fromModel(grid.rows[row]));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setBackground(palette().button());
        value->setFlags(Qt::ItemIsEnabled);
        table_->setItem(static_cast<int>(row), 0, value);
        for (std::size_t column = 0; column < grid.columns.size(); ++column) {
            const kvarnol::MapCell& cell = grid.cell(row, column);
            const QString tuned = fromModel(cell.tuned);
            // An empty original leaves one line. Otherwise a tuned 120 over an original 115
            // becomes two lines, and the header's ResizeToContents makes the row tall enough.
            auto* item = new QTableWidgetItem(cell.original.empty() ? tuned
                                                                    : tuned + QLatin1Char('\n') +
                                                                          fromModel(cell.original));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(colourOf(cell.shade));
            // Fixed rather than taken from the palette: the cell backgrounds are light in any
            // theme, and a dark theme's light text would be hard to read on them.
            item->setForeground(QColor(Qt::black));
            item->setData(Qt::AccessibleTextRole, fromModel(cell.readAloud));
            // The table takes ownership of the item. Grid column 0 lands in table column 1, beside
            // the row's value.
            table_->setItem(static_cast<int>(row), static_cast<int>(column) + 1, item);
        }
    }
    legend_->showScale(grid);
    // A grid with no text for the largest rise is shown without the scale.
    legend_->setVisible(!grid.legendRise.empty());
    showLayout(grid.layout);
}
