#include "ui/qt/EditableDropDown.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

bool isTypedCharacter(const QKeyEvent& event) {
    constexpr auto commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return event.text().size() == 1 && event.text().at(0).isPrint() &&
           !(event.modifiers() & commandModifiers);
}

} // namespace

EditableDropDown::EditableDropDown(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // the completion below replaces Qt's own
    // QComboBox selects the item whose text equals the field's text when
    // the field loses the focus or takes Enter, and reports that as a
    // pick. Here only the user's picks and edits move the selection.
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);

    connect(this, &QComboBox::activated, this, &EditableDropDown::highlightPickedText);
    connect(this, &QComboBox::activated, this, &EditableDropDown::changed);
    connect(lineEdit(), &QLineEdit::textEdited, this, &EditableDropDown::userEditedText);
}

void EditableDropDown::setItemIndex(int index) {
    setCurrentIndex(index);
    showTextFromStart();
}

void EditableDropDown::setText(const QString& text) {
    lineEdit()->setText(text);
    showTextFromStart();
}

void EditableDropDown::fitListToItems(int rowHeight) {
    constexpr int textMargins = 8; // the list's frame and the item's margins
    int widest = 0;
    for (int item = 0; item < count(); ++item) {
        setItemData(item, QSize(0, rowHeight), Qt::SizeHintRole);
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(item)));
    }
    view()->setMinimumWidth(widest + textMargins);
}

// Opening the list takes the focus away, first for the popup and then for
// the list in it; the user still works in this drop-down then, and goes on
// typing at the caret when the list closes.
void EditableDropDown::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    const bool toOwnList = event->reason() == Qt::PopupFocusReason || view()->isVisible();
    if (!toOwnList)
        showTextFromStart();
}

void EditableDropDown::keyPressEvent(QKeyEvent* event) {
    if (isTypedCharacter(*event) && completeTypedCharacter(event->text())) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// Returns false when no item begins with the typed text: the field then
// takes the character as an ordinary edit.
bool EditableDropDown::completeTypedCharacter(const QString& typed) {
    QLineEdit* field = lineEdit();
    const QString front =
        field->hasSelectedText() ? field->text().left(field->selectionStart()) : field->text();
    const QString prefix = front + typed;
    const int match = firstItemBeginningWith(prefix);
    if (match < 0)
        return false;

    const bool selectionMoves = match != currentIndex();
    const QString completed = prefix + itemText(match).mid(prefix.size());
    selectKeepingText(match, completed);
    // Highlight the added rest, with the cursor behind the typed text.
    field->setSelection(completed.size(), prefix.size() - completed.size());
    if (selectionMoves)
        emit changed();
    return true;
}

int EditableDropDown::firstItemBeginningWith(const QString& prefix) const {
    for (int index = 0; index < count(); ++index)
        if (itemText(index).startsWith(prefix, Qt::CaseInsensitive))
            return index;
    return -1;
}

void EditableDropDown::userEditedText() {
    const int cursor = lineEdit()->cursorPosition();
    selectKeepingText(-1, lineEdit()->text());
    lineEdit()->setCursorPosition(cursor);
    emit changed();
}

// QComboBox puts the selected item's text into the field (an empty one for
// no item); the field is to show `text` instead.
void EditableDropDown::selectKeepingText(int index, const QString& text) {
    setCurrentIndex(index);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

// The field scrolls only as far as it must to show the caret: setting the
// text leaves the caret behind its last letter, so a text wider than the
// field would show its end.
void EditableDropDown::showTextFromStart() {
    lineEdit()->setCursorPosition(0);
}

// An item picked from the list or stepped to with the arrow keys shows
// whole and highlighted, the caret in front of it: the next letter typed
// replaces it and completes anew.
void EditableDropDown::highlightPickedText() {
    const qsizetype length = lineEdit()->text().size();
    lineEdit()->setSelection(static_cast<int>(length), -static_cast<int>(length));
}
