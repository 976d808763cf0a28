#include "ui/strip/ComparisonStrip.h"

#include "ui/qt/ModelText.h"
#include "ui/qt/UiFonts.h"
#include "ui/strip/DifferenceMap.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int RowHeight = 16;
constexpr int MapWidth = 140;
constexpr int ButtonRowHeight = 24;
constexpr int ListedMaps = 5; // rows of the list of changed maps before it scrolls
constexpr int MisfitLines = 2;
const QColor WarningColour(0xC0, 0x00, 0x00);
// A dark amber: apart from the red and the green at a glance, and as
// readable as they are on the window's light grey.
const QColor CautionColour(0x9E, 0x5A, 0x00);
const QColor AgreementColour(0x00, 0x80, 0x00);
const QColor RemarkColour(0x60, 0x60, 0x60);
const QString AfterCaption = QStringLiteral("  "); // between a file's caption and its numbers

QString styled(const QString& text, const QColor& colour, const std::optional<QColor>& mark = {}) {
    QString style = QStringLiteral("color:%1;").arg(colour.name());
    if (mark)
        style += QStringLiteral("background-color:%1;").arg(mark->name());
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped());
}

// A text in the colour of its tone, or as it stands.
QString toned(const std::string& text, kvarnol::Tone tone) {
    switch (tone) {
    case kvarnol::Tone::Agreement:
        return styled(fromModel(text), AgreementColour);
    case kvarnol::Tone::Caution:
        return styled(fromModel(text), CautionColour);
    case kvarnol::Tone::Warning:
        return styled(fromModel(text), WarningColour);
    case kvarnol::Tone::Plain:
        break;
    }
    return fromModel(text).toHtmlEscaped();
}

// Blanks kept as they are, so that the row reads as its plain text.
QString asRow(const QString& html) {
    return QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html);
}

void setRow(QLabel* row, const QString& html) {
    if (html.isEmpty())
        row->clear();
    else
        row->setText(asRow(html));
}

} // namespace

ComparisonStrip::ComparisonStrip(QWidget* parent, const Colours& colours)
    : QFrame(parent), colours_{colours.upper, colours.lower}, markColour_(colours.mark) {
    setObjectName(QStringLiteral("ComparisonStrip"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    numbers_[0] = addRow("UpperNumbers", QStringLiteral("Čísla souboru 1"));
    checksums_[0] = addRow("UpperChecksums", QStringLiteral("Kontrolní součty souboru 1"));
    numbers_[1] = addRow("LowerNumbers", QStringLiteral("Čísla souboru 2"));
    checksums_[1] = addRow("LowerChecksums", QStringLiteral("Kontrolní součty souboru 2"));
    bytes_ = addRow("ByteDifferences", QStringLiteral("Rozdílné bajty"));
    map_ = new DifferenceMap(bytes_);
    map_->setObjectName(QStringLiteral("DifferenceMap"));
    map_->hide();
    verdict_ = addRow("Verdict", QStringLiteral("Shodují se soubory?"));
    createMapsRows();
    for (int row = 0; row < layout->count(); ++row)
        designedHeight_ += layout->itemAt(row)->widget()->height();
    setMinimumHeight(designedHeight_);
}

void ComparisonStrip::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeDifferenceMap();
}

// At the end of the row of the differing bytes, however wide the strip.
void ComparisonStrip::placeDifferenceMap() {
    map_->setGeometry(width() - MapWidth, 3, MapWidth, RowHeight - 6);
}

// The definition's row with its button, the list of changed maps (a map
// opens in its window on a double click or Enter), what the bytes no map
// covers are; above the list a caution where the definition plainly does
// not belong to the files, below it a note where the maps could not be
// compared or a remark that changes nothing.
void ComparisonStrip::createMapsRows() {
    auto* row = new QWidget(this);
    row->setFixedHeight(ButtonRowHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 2, 0, 2);
    mapsSummary_ = new QLabel(row);
    mapsSummary_->setObjectName(QStringLiteral("MapsSummary"));
    mapsSummary_->setFont(UiFonts::sansSerif());
    mapsSummary_->setAccessibleDescription(QStringLiteral("Změněné mapy"));
    definitionButton_ = new QPushButton(QStringLiteral("Definice map…"), row);
    definitionButton_->setObjectName(QStringLiteral("DefinitionButton"));
    definitionButton_->setFont(UiFonts::sansSerif());
    rowLayout->addWidget(mapsSummary_, 1);
    rowLayout->addWidget(definitionButton_);
    layout()->addWidget(row);
    connect(definitionButton_, &QPushButton::clicked, this, &ComparisonStrip::definitionWanted);

    // Its reasons may be long: two lines, and the whole text in its tip.
    mapsMisfit_ = addRow("MapsMisfit", QStringLiteral("Definice k souborům nepatří"));
    mapsMisfit_->setWordWrap(true);
    mapsMisfit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mapsMisfit_->setFixedHeight(MisfitLines * RowHeight);

    changedMaps_ = new QTreeWidget(this);
    changedMaps_->setObjectName(QStringLiteral("ChangedMaps"));
    changedMaps_->setAccessibleName(QStringLiteral("Změněné mapy"));
    changedMaps_->setFont(UiFonts::sansSerif());
    changedMaps_->setRootIsDecorated(false);
    changedMaps_->setUniformRowHeights(true);
    changedMaps_->setHeaderLabels(
        {QStringLiteral("Mapa"), QStringLiteral("Buňky"), QStringLiteral("Největší změna")});
    // The cells and the largest change are short: the title takes the rest.
    QHeaderView* columns = changedMaps_->header();
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    columns->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Five rows as laid out; all the height the strip is given beyond that.
    const int header = changedMaps_->header()->sizeHint().height();
    const int listHeight = header + ListedMaps * RowHeight + 2 * changedMaps_->frameWidth();
    changedMaps_->setMinimumHeight(listHeight);
    changedMaps_->resize(changedMaps_->width(), listHeight);
    changedMaps_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout()->addWidget(changedMaps_);
    connect(changedMaps_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        emit mapChosen(changedMaps_->indexOfTopLevelItem(item));
    });

    outsideMaps_ = addRow("MapsOutside", QStringLiteral("Rozdílné bajty mimo mapy"));
    mapsNote_ = addRow("MapsNote", QStringLiteral("Poznámka k definici map"));
}

QLabel* ComparisonStrip::addRow(const char* name, const QString& description) {
    auto* row = new QLabel(this);
    row->setObjectName(QLatin1String(name));
    row->setAccessibleDescription(description);
    row->setFont(UiFonts::sansSerif());
    row->setTextFormat(Qt::RichText);
    row->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->setFixedHeight(RowHeight);
    layout()->addWidget(row);
    return row;
}

void ComparisonStrip::draw(const kvarnol::StripView& view) {
    for (std::size_t file = 0; file < 2; ++file)
        showFile(view.files[file], numbers_[file], checksums_[file], colours_[file]);
    showBytes(view);
    showVerdict(view);
    showMaps(view.maps);
}

QWidget* ComparisonStrip::firstInTabOrder() const {
    return definitionButton_;
}

QWidget* ComparisonStrip::lastInTabOrder() const {
    return changedMaps_;
}

void ComparisonStrip::showMaps(const kvarnol::MapsView& view) {
    mapsSummary_->setText(fromModel(view.summary));
    setRow(outsideMaps_, fromModel(view.outside).toHtmlEscaped());
    // Without a caution its lines go to the list.
    const QString misfit = fromModel(view.misfit);
    mapsMisfit_->setText(misfit.isEmpty() ? QString() : styled(misfit, CautionColour));
    mapsMisfit_->setToolTip(misfit);
    mapsMisfit_->setVisible(!misfit.isEmpty());
    if (!view.note.empty())
        setRow(mapsNote_, styled(fromModel(view.note), WarningColour));
    else
        setRow(mapsNote_,
               view.remark.empty() ? QString() : styled(fromModel(view.remark), RemarkColour));
    if (view.changed == shownMaps_)
        return;
    shownMaps_ = view.changed;
    changedMaps_->clear();
    for (const kvarnol::ChangedMapRow& map : view.changed) {
        auto* row = new QTreeWidgetItem(
            {fromModel(map.title), fromModel(map.cells), fromModel(map.largest)});
        // A long title is cut short in its column; the tip shows it whole,
        // with the other items the row stands for.
        row->setToolTip(0, fromModel(map.tip));
        changedMaps_->addTopLevelItem(row);
    }
}

// "Soubor 1:  HW 0261207436   SW 1037362287   díl 06A906032HJ   1.8L R4/5VT
// verze 0002", the numbers in the panel's colour and those that differ
// marked; under it "Kontrolní součty: v pořádku (70)", a failure in a
// colour that warns, an incomplete check in one that cautions.
void ComparisonStrip::showFile(const kvarnol::StripFileRows& rows, QLabel* numbers,
                               QLabel* checksums, const QColor& colour) {
    if (!rows.shown) {
        numbers->clear();
        checksums->clear();
        return;
    }
    QStringList parts;
    for (const kvarnol::ShownNumber& number : rows.numbers) {
        const QString value = styled(fromModel(number.value), colour,
                                     number.differs ? std::optional(markColour_) : std::nullopt);
        parts << (number.caption.empty() ? value
                                         : fromModel(number.caption) + QLatin1Char(' ') + value);
    }
    if (!rows.numbersNote.empty())
        parts << fromModel(rows.numbersNote).toHtmlEscaped();
    const QString caption = fromModel(rows.caption) + AfterCaption;
    setRow(numbers, caption + parts.join(QStringLiteral("   ")));
    // The checksums stand under the numbers, after the file's caption.
    checksums->setIndent(checksums->fontMetrics().horizontalAdvance(caption));
    setRow(checksums,
           rows.checksumsState.empty()
               ? QString()
               : fromModel(rows.checksumsCaption) + toned(rows.checksumsState, rows.checksumsTone));
}

// The count of differing bytes, and the map at the row's end.
void ComparisonStrip::showBytes(const kvarnol::StripView& view) {
    setRow(bytes_, fromModel(view.bytesText).toHtmlEscaped());
    if (!view.difference)
        return map_->clear();
    placeDifferenceMap();
    map_->showDifference(*view.difference);
}

// "Identifikace se shodují." in green, that the lower file's checksums were
// not all checked in amber, or that they differ or fail in red.
void ComparisonStrip::showVerdict(const kvarnol::StripView& view) {
    setRow(verdict_,
           view.verdictText.empty() ? QString() : toned(view.verdictText, view.verdictTone));
}
