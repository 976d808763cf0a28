#pragma once

#include <QTextEdit>

// A multi-line text box of plain text. Its text ends every line with CR LF,
// the line break of the texts it shows; the user may type into it.
class MemoBox : public QTextEdit {
    Q_OBJECT

public:
    explicit MemoBox(QWidget* parent = nullptr);

    QString text() const;
    // Adds `line` and one line break at the end of the text.
    void appendLine(const QString& line);
};
