#pragma once

#include "search/WindowView.h"

#include <QColor>
#include <QFrame>

#include <array>

class DifferenceMap;
class QLabel;
class QPushButton;
class QTreeWidget;

// The strip under the status line where the window compares the two files
// beyond their identifications. Each file has a row of its numbers
// (hardware and software number, part number, component, version), the
// upper file's in its panel's red and the lower file's in blue, and under
// it the state of its checksums; the numbers that differ between the two
// files are marked as the result boxes mark the characters that differ.
// Then how many bytes of the two files differ, with a picture of where, and
// the verdict in words: whether the files agree. What the model calls an
// agreement is green, a caution amber, a warning red; last, by a map
// definition the user chose, the maps the files differ in, each to be
// opened in a window of its own, and what the differing bytes that no map
// covers are. A file's rows are empty until its scan has ended. The rows
// are labels, so that screen readers read them as text.
class ComparisonStrip : public QFrame {
    Q_OBJECT

public:
    struct Colours {
        QColor upper;
        QColor lower;
        QColor mark; // the background of what differs
    };

    ComparisonStrip(QWidget* parent, const Colours& colours);

    // Draws what the model decided the strip shows.
    void draw(const kvarnol::StripView& view);

    // Tab goes through "Definice map…" and the list of changed maps.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;

    // The height it was laid out for, with five rows of the list of changed
    // maps; given more, the list takes all of it.
    int designedHeight() const { return designedHeight_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // "Definice map…"
    void definitionWanted();
    // The user chose the changed map at `index` of the list.
    void mapChosen(int index);

private:
    void createMapsRows();
    void showMaps(const kvarnol::MapsView& view);
    QLabel* addRow(const char* name, const QString& description);
    void showFile(const kvarnol::StripFileRows& rows, QLabel* numbers, QLabel* checksums,
                  const QColor& colour);
    void showBytes(const kvarnol::StripView& view);
    void showVerdict(const kvarnol::StripView& view);
    void placeDifferenceMap();

    std::array<QLabel*, 2> numbers_;   // upper, lower
    std::array<QLabel*, 2> checksums_; // upper, lower
    std::array<QColor, 2> colours_;    // upper, lower
    QLabel* bytes_;
    DifferenceMap* map_;
    QLabel* verdict_;
    QLabel* mapsSummary_;
    QPushButton* definitionButton_;
    QTreeWidget* changedMaps_;
    QLabel* outsideMaps_;
    int designedHeight_ = 0;
    QLabel* mapsMisfit_;
    QLabel* mapsNote_;
    std::vector<kvarnol::ChangedMapRow> shownMaps_;
    QColor markColour_;
};
