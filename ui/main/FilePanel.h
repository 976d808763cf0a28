#pragma once

#include "search/WindowView.h"

#include <QColor>
#include <QGroupBox>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class EditableDropDown;
class MemoBox;
class QMimeData;
class QLabel;
class QLineEdit;
class QPushButton;

// One file panel of the work screen: the path of the file, the
// identifications found in it, the kind of control unit to look for, the
// file's size and the button that opens a file and scans it. The main
// window has two, which differ only in what Design says.
class FilePanel : public QGroupBox {
    Q_OBJECT

public:
    struct Design {
        QString caption;
        QPoint topLeft; // in the window's client area
        int pathFontPixels;
        QColor resultText;
        // The objectNames of the panel and its controls, by which the tests
        // know them (docs/ARCHITECTURE.md has the table).
        struct Names {
            const char* panel;
            const char* path;
            const char* result;
            const char* typeCaption;
            const char* type;
            const char* sizeCaption;
            const char* size;
            const char* button;
        } names;
    };

    FilePanel(QWidget* parent, const Design& design);

    // Draws what the model decided the panel shows. The path box, the
    // result box and the drop-down are written only where the model
    // changed them, so that what the user typed stays until then.
    void draw(const kvarnol::PanelView& view);
    // Draws the drop-down at item `index` at once, not when the event loop
    // comes to it: a step of the unknown-type retry.
    void showTypeStep(int index);

    // What the user chose in the drop-down: its item, -1 for none, and its text.
    QString typeText() const;
    int typeIndex() const;

    // Tab goes through the result box, the button, the path box and the
    // drop-down; the window links its panels by their first and last.
    QWidget* firstInTabOrder() const;
    QWidget* lastInTabOrder() const;

signals:
    void typeChosen();  // the user picked or edited the drop-down's item
    void openClicked(); // "Otevřít / hledat"
    // A local file was dropped on the panel while its button was enabled.
    void fileDropped(const QString& path);
    // The user has typed into the result box.
    void resultEdited();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createPath(const Design& design);
    void createResult(const Design& design);
    void createType(const Design& design);
    void createSize(const Design& design);
    void createButton(const Design& design);
    // The file that a drag brings, if the panel takes it.
    std::optional<QString> fileToTake(const QMimeData* dragged) const;
    void showLines(const kvarnol::PanelView& view);
    void showTypeItems(const kvarnol::PanelView& view);
    void showType(const kvarnol::PanelView& view);
    void showChoice(const kvarnol::TypeChoice& choice);

    QLineEdit* path_;
    MemoBox* result_;
    QLabel* typeCaption_;
    EditableDropDown* type_;
    QLabel* sizeCaption_;
    QLabel* size_;
    QPushButton* button_;

    // What the panel last drew of the model's view.
    std::string shownPath_;
    std::vector<std::string> shownLines_;
    std::uint64_t shownLinesRevision_ = 0;
    std::vector<std::string> shownTypeItems_;
    std::uint64_t shownTypeRevision_ = 0;
    bool writingResult_ = false; // the program, not the user, writes the result box
};
