/*
 * A plain-text box whose line breaks become CR LF only when the text is read.
 */
#include "ui/qt/MemoBox.h"

#include <QTextCursor>

MemoBox::MemoBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(true);
}

QString MemoBox::text() const {
    return toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void MemoBox::appendLine(const QString& line) {
    // A separate cursor appends at the end wherever the user's caret stands.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(line + QLatin1Char('\n'));
}
