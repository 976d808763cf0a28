#pragma once

#include <QComboBox>

// An editable drop-down list with inline auto-completion. `changed` fires
// when the user picks an item or steps to one with the arrow keys, and on
// every edit of the text by the user; never when the program sets the
// selected item. Typing never adds an item.
//
// Typing a character looks for the first item, in list order and without
// regard to letter case, that begins with the text in front of the
// highlighted part (all of it when nothing is highlighted) followed by that
// character. If there is one, it becomes the selected item, the field shows
// the typed text with the rest of the item highlighted, and `changed` fires
// if the selection moved. Any other edit, Backspace included, leaves no item
// selected (index -1) and fires.
//
// A text wider than the field shows from its first letter whenever the
// program sets it, after the user picks an item and when the field loses
// the focus; only while the user types does the field follow the caret.
class EditableDropDown : public QComboBox {
    Q_OBJECT

public:
    explicit EditableDropDown(QWidget* parent = nullptr);

    // The selected item's index, -1 for none. Setting it fires nothing.
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    QString text() const { return currentText(); }
    void setText(const QString& text);

    // Gives the list's rows the height `rowHeight` and makes the list as
    // wide as its widest item, if that is wider than the drop-down.
    void fitListToItems(int rowHeight);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showTextFromStart();
    void highlightPickedText();
    bool completeTypedCharacter(const QString& typed);
    int firstItemBeginningWith(const QString& prefix) const;
    void userEditedText();
    void selectKeepingText(int index, const QString& text);
};
