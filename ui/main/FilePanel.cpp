#include "ui/main/FilePanel.h"

#include "ui/main/DifferenceMarks.h"
#include "ui/qt/ControlLayout.h"
#include "ui/qt/DraggedFile.h"
#include "ui/qt/EditableDropDown.h"
#include "ui/qt/MemoBox.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/UiFonts.h"

#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>

namespace {

using ControlLayout::place;
using ControlLayout::placeLabel;

constexpr QSize PanelSize(497, 153);
constexpr int ResultFontPixels = 19;
constexpr int ListRows = 8;
constexpr int ListRowHeight = 13;

} // namespace

FilePanel::FilePanel(QWidget* parent, const Design& design) : QGroupBox(parent) {
    setObjectName(QLatin1String(design.names.panel));
    setGeometry(QRect(design.topLeft, PanelSize));
    setTitle(design.caption);
    createPath(design);
    createResult(design);
    createType(design);
    createSize(design);
    createButton(design);

    setTabOrder(result_, button_);
    setTabOrder(button_, path_);
    setTabOrder(path_, type_);
    // A file dropped anywhere on the panel is the panel's, not text for
    // one of its boxes.
    setAcceptDrops(true);
    for (QWidget* box : {static_cast<QWidget*>(path_), result_->viewport(),
                         static_cast<QWidget*>(type_->lineEdit())})
        box->setAcceptDrops(false);
    connect(type_, &EditableDropDown::changed, this, &FilePanel::typeChosen);
    connect(button_, &QPushButton::clicked, this, &FilePanel::openClicked);
    connect(result_, &QTextEdit::textChanged, this, [this] {
        if (!writingResult_)
            emit resultEdited();
    });
}

void FilePanel::createPath(const Design& design) {
    path_ = place<QLineEdit>(this, design.names.path, QRect(4, 16, 488, 21));
    path_->setFont(UiFonts::sansSerif(design.pathFontPixels));
}

void FilePanel::createResult(const Design& design) {
    result_ = place<MemoBox>(this, design.names.result, QRect(4, 40, 369, 105));
    result_->setFont(UiFonts::sansSerif(ResultFontPixels));
    result_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    result_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result_->setLineWrapMode(QTextEdit::WidgetWidth);
    ControlLayout::setTextColour(result_, QPalette::Text, design.resultText);
}

// The drop-down's items and its text come with the model's first view.
void FilePanel::createType(const Design& design) {
    typeCaption_ = placeLabel(this, design.names.typeCaption, {376, 40},
                              QStringLiteral("Typ řídící jednotky"), UiFonts::sansSerif());
    type_ = place<EditableDropDown>(this, design.names.type, QRect(375, 56, 118, 21));
    type_->setMaxVisibleItems(ListRows);
}

void FilePanel::createSize(const Design& design) {
    sizeCaption_ = placeLabel(this, design.names.sizeCaption, {376, 88},
                              QStringLiteral("Velikost:"), UiFonts::sansSerif());
    size_ = placeLabel(this, design.names.size, {420, 88}, QString(), UiFonts::sansSerif());
}

// Disabled until the drop-down is first changed: a scan needs a type.
void FilePanel::createButton(const Design& design) {
    button_ = place<QPushButton>(this, design.names.button, QRect(384, 112, 97, 25));
    button_->setText(QStringLiteral("Otevřít / hledat"));
    button_->setAutoDefault(true);
    button_->setEnabled(false);
}

void FilePanel::draw(const kvarnol::PanelView& view) {
    if (view.path != shownPath_) {
        shownPath_ = view.path;
        path_->setText(QFile::decodeName(QByteArray::fromStdString(view.path)));
        path_->setCursorPosition(0);
    }
    ControlLayout::sizeToText(size_, QString::fromStdString(view.sizeText));
    showLines(view);
    DifferenceMarks::show(*result_, view.marks);
    button_->setEnabled(view.buttonEnabled);
    showTypeItems(view);
    showType(view);
}

// Lines found one after another are added at the end, as the box was
// written before; anything else, and a box the user has typed into since,
// is written anew.
void FilePanel::showLines(const kvarnol::PanelView& view) {
    if (view.linesRevision == shownLinesRevision_)
        return;
    shownLinesRevision_ = view.linesRevision;
    writingResult_ = true;
    const bool onlyAdded = !result_->document()->isModified() &&
                           view.lines.size() >= shownLines_.size() &&
                           std::equal(shownLines_.begin(), shownLines_.end(), view.lines.begin());
    if (!onlyAdded)
        result_->clear();
    for (std::size_t line = onlyAdded ? shownLines_.size() : 0; line < view.lines.size(); ++line)
        result_->appendLine(QString::fromStdString(view.lines[line]));
    result_->document()->setModified(false);
    writingResult_ = false;
    shownLines_ = view.lines;
}

void FilePanel::showTypeItems(const kvarnol::PanelView& view) {
    if (view.typeItems == shownTypeItems_)
        return;
    shownTypeItems_ = view.typeItems;
    type_->clear();
    for (const std::string& item : view.typeItems)
        type_->addItem(fromModel(item));
    type_->fitListToItems(ListRowHeight);
    showChoice(view.type);
}

void FilePanel::showType(const kvarnol::PanelView& view) {
    if (view.typeRevision == shownTypeRevision_)
        return;
    shownTypeRevision_ = view.typeRevision;
    showChoice(view.type);
}

// With no item selected the drop-down shows the text the model gives.
void FilePanel::showChoice(const kvarnol::TypeChoice& choice) {
    type_->setItemIndex(choice.index);
    if (choice.index < 0)
        type_->setText(fromModel(choice.text));
}

void FilePanel::showTypeStep(int index) {
    type_->setItemIndex(index);
    type_->repaint();
}

QString FilePanel::typeText() const {
    return type_->text();
}

int FilePanel::typeIndex() const {
    return type_->itemIndex();
}

QWidget* FilePanel::firstInTabOrder() const {
    return result_;
}

QWidget* FilePanel::lastInTabOrder() const {
    return type_;
}

// One local file, while the panel's button is enabled; anything else is
// refused, and the cursor says so.
std::optional<QString> FilePanel::fileToTake(const QMimeData* dragged) const {
    if (!button_->isEnabled() || !isVisible())
        return std::nullopt;
    const std::optional<QString> path = draggedFile(dragged);
    if (!path || isMapDefinition(*path))
        return std::nullopt;
    return path;
}

void FilePanel::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void FilePanel::dragMoveEvent(QDragMoveEvent* event) {
    if (fileToTake(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FilePanel::dropEvent(QDropEvent* event) {
    const auto path = fileToTake(event->mimeData());
    if (!path) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fileDropped(*path);
}
