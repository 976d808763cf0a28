/*
 * Turns a memo box into a centred line without scroll bars and paints each changed text before
 * returning, since update() would wait for the event loop.
 */
#include "ui/main/StatusLine.h"

StatusLine::StatusLine(QWidget* parent) : MemoBox(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    QTextOption centred = document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    document()->setDefaultTextOption(centred);
}

void StatusLine::showText(const QString& text) {
    if (toPlainText() == text)
        return;
    setPlainText(text);
    repaint();
}
