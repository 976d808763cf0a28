#include "ui/maps/MapWindow.h"

#include "ui/qt/ModelText.h"
#include "ui/qt/UiFonts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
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
        setAccessibleName(fromModel(grid.legendReadAloud));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect bar(0, 0, width() - 1, 14);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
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

    auto* layout = new QGridLayout(this);
    layout->addWidget(title_, 0, 0, 1, 2);
    layout->addWidget(columnsCaption_, 1, 1);
    layout->addWidget(rowsCaption_, 2, 0);
    layout->addWidget(table_, 2, 1);
    layout->addWidget(legend_, 3, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    resize(640, 420);
}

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
            auto* item = new QTableWidgetItem(cell.original.empty() ? tuned
                                                                    : tuned + QLatin1Char('\n') +
                                                                          fromModel(cell.original));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(colourOf(cell.shade));
            item->setForeground(QColor(Qt::black));
            item->setData(Qt::AccessibleTextRole, fromModel(cell.readAloud));
            table_->setItem(static_cast<int>(row), static_cast<int>(column) + 1, item);
        }
    }
    legend_->showScale(grid);
    legend_->setVisible(!grid.legendRise.empty());
}
