#pragma once

#include <QWidget>

class QFrame;
class QPushButton;

// The About window: a small borderless sky-blue panel that names the
// product and its maker, links to the maker's web sites and tells what the
// program is for. It is a window of its own that does not block the main
// window; only its back button takes the keyboard focus.
class AboutWindow : public QWidget {
    Q_OBJECT

public:
    // The outer size; the client area lies inside a 1-pixel margin.
    static constexpr int Width = 426;
    static constexpr int Height = 299;
    static const QColor SkyBlue;

    // `mainWindow` is the window this one is first placed over, and the one
    // that becomes active when this one is hidden while active.
    explicit AboutWindow(QWidget& mainWindow);

    // Shows or hides the window; setting the state it already has does
    // nothing (a shown window is not brought to the front).
    void setShown(bool shown);

    // The window is placed over the main window when it is first shown and
    // keeps that place afterwards.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createClientArea();
    void createHeading();
    void createLinks();
    void createProductTexts();
    void createBackButton();
    void createRemark();
    void placeOverMainWindow();

    QWidget& mainWindow_;
    bool placed_ = false;
    // The client area with its sunken edge; the controls sit on it.
    QFrame* clientArea_;
    QPushButton* backButton_;
};
