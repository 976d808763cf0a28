#include "ui/main/DifferenceMarks.h"

#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Light yellow: it reads well under both the red and the blue text and
// stands apart from the white of the box also for a red-green colour-blind
// eye.
const QColor MarkBackground(0xFF, 0xE9, 0x4D);

QTextEdit::ExtraSelection markOf(QTextEdit& box, int begin, int end, bool wholeLine) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(box.document());
    mark.cursor.setPosition(begin);
    mark.cursor.setPosition(end, QTextCursor::KeepAnchor);
    mark.format.setBackground(MarkBackground);
    if (wholeLine)
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    return mark;
}

} // namespace

namespace DifferenceMarks {

QColor background() {
    return MarkBackground;
}

// Each line of the box is a block of its document. A whole line is marked
// with its line break, so that the mark reaches the box's right edge on
// each row of a wrapped line and shows on an empty line.
void show(QTextEdit& box, const std::vector<kvarnol::LineMarks>& marks) {
    QList<QTextEdit::ExtraSelection> selections;
    QTextBlock line = box.document()->begin();
    for (const kvarnol::LineMarks& lineMarks : marks) {
        if (!line.isValid())
            break;
        const int start = line.position();
        const bool broken = line.next().isValid();
        if (lineMarks.wholeLine)
            selections.append(markOf(box, start, start + line.length() - (broken ? 0 : 1), true));
        for (const kvarnol::CharacterStretch& stretch : lineMarks.stretches)
            selections.append(markOf(box, start + static_cast<int>(stretch.begin),
                                     start + static_cast<int>(stretch.end), false));
        line = line.next();
    }
    box.setExtraSelections(selections);
}

} // namespace DifferenceMarks
