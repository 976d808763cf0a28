#pragma once

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// What the window tests do to the real windows, as the user would.

// The control of `window` with this objectName; a test cannot go on without it.
template <typename Control> Control* findControl(const QWidget* window, const char* name) {
    auto* found = window->findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The program's top-level window with this objectName ("Form1", "Form2").
template <typename Window> Window& findWindow(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name))
            if (auto* found = qobject_cast<Window*>(window))
                return *found;
    qFatal("no window %s", name);
}

// Writes `bytes` to a file `name` in `folder` and returns its path.
inline QString writeTestFile(const QTemporaryDir& folder, const QString& name,
                             const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The user steps down the drop-down's list with the arrow key to `index`.
inline void stepDropDownTo(QComboBox* dropDown, int index) {
    while (dropDown->currentIndex() < index)
        QTest::keyClick(dropDown, Qt::Key_Down);
}

// Where the drop-down's field starts showing its text, as a position in the
// text: 0 when the first letter shows. The field scrolls to its caret when
// it is drawn, so this draws it first.
inline int firstShownCharacter(QComboBox* dropDown) {
    QLineEdit* field = dropDown->lineEdit();
    field->repaint();
    return field->cursorPositionAt(QPoint(0, field->height() / 2));
}
