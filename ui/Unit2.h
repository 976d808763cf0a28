#pragma once

#include <QWidget>

// The About window: a borderless window of its own that does not block the
// main window. A close request only hides it.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 426;
    static constexpr int Height = 299;

    explicit TForm2(QWidget* parent = nullptr);

    // Shows or hides the window; setting the state it already has does
    // nothing (a shown window is not brought to the front).
    void setShown(bool shown);
};

// The About window of the program, created at start-up.
extern TForm2* Form2;
