#pragma once

#include <QWidget>

class LinkLabel;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The About window: a small borderless sky-blue panel that names the
// product and its maker, links to the maker's web sites and tells what the
// program is for. It is a window of its own that does not block the main
// window; only its back button takes the keyboard focus.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    // The outer size; the client area lies inside a 1-pixel margin.
    static constexpr int Width = 426;
    static constexpr int Height = 299;
    static const QColor SkyBlue;

    TForm2();

    // The client area with its sunken edge; the controls sit on it.
    QFrame* ClientArea;
    QLabel* Label1;
    LinkLabel* Label2;
    LinkLabel* Label3;
    LinkLabel* Label4;
    LinkLabel* Label5;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    QLabel* Label7;

    // Shows or hides the window; setting the state it already has does
    // nothing (a shown window is not brought to the front).
    void setShown(bool shown);

    // The window is placed over the main window when it is first shown and
    // keeps that place afterwards.
    void setVisible(bool visible) override;

    // The handlers of the user's actions.
    void Button1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createClientArea();
    void createHeading();
    void createLinks();
    void createProductTexts();
    void createBackButton();
    void createRemark();
    void connectHandlers();
    void placeOverMainWindow();

    bool placed_ = false;
};

// The About window of the program, created at start-up.
extern TForm2* Form2;
