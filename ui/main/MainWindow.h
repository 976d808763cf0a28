#pragma once

#include "ui/qt/UserDialogs.h"

#include "engine/FileLayer.h"
#include "search/WindowModel.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class AboutWindow;
class ComparisonStrip;
class FilePanel;
class InputHold;
class LinkLabel;
class MapWindow;
class OpenDialog;
class StatusLine;
class QAction;
class QLabel;
class QPushButton;

// The main window. It opens on its start screen (a picture, two web links
// and "pokračovat >> ") and switches once and for good to the work screen:
// two file panels, each with its type drop-down and its "Otevřít / hledat"
// button, the status line below them and the strip that compares the two
// files. It draws what its model (search/WindowModel.h) decides and hands
// the user's actions to it; it owns the About window.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // With the real dialogs and the real files.
    MainWindow();
    // With dialogs and files put in by the caller, who keeps them alive.
    MainWindow(UserDialogs& dialogs, kvarnol::FileSystem& files,
               kvarnol::WindowModel::Settings settings = {});
    ~MainWindow() override;

    // The client area that the controls were placed in, less the menu bar.
    // The window is taller by the comparison strip under the status line.
    static const QSize DesignedClientSize;

    // The files given when the program starts, opened on the work screen:
    // the upper panel identifies the original as "Neznámý typ" does, and the
    // lower panel then scans the tuned file, if there is one, with the type
    // the upper panel ended on. `opened` is called when both have been
    // opened.
    using OpenedFiles = kvarnol::WindowModel::OpenedFiles;
    void openFiles(const QString& original, const std::optional<QString>& tuned,
                   std::function<void(const OpenedFiles&)> opened = {});

    // The map definition at `path` names the maps the two files differ in.
    void chooseDefinition(const QString& path);

    // An operation is under way, or its box is up: the user's input waits.
    bool busy() const { return inputHold_ != nullptr; }

signals:
    // The operation has ended and everything it showed is drawn.
    void operationEnded();

protected:
    // A close request while a scan runs stops the scan at its next block,
    // and the window closes.
    void closeEvent(QCloseEvent* event) override;
    // A map definition (.xdf) dropped anywhere on the window is chosen.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The canvas's size, which the strip follows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Either owns the dialogs and the files or borrows them.
    MainWindow(std::unique_ptr<UserDialogs> ownDialogs, UserDialogs* borrowedDialogs,
               std::unique_ptr<kvarnol::FileSystem> ownFiles, kvarnol::FileSystem* borrowedFiles,
               kvarnol::WindowModel::Settings settings);

    void createWindowFrame();
    QWidget* createCanvas();
    void createStartScreen(QWidget* canvas);
    void createFilePanels(QWidget* canvas);
    void createStatusLine(QWidget* canvas);
    void createComparisonStrip(QWidget* canvas);
    void growByTheStrip();
    void fitStripTo(QSize canvas);
    void setKeyboardOrder();
    void connectActions();
    FilePanel& panel(kvarnol::Panel which) const;

    // The user's actions.
    void showWorkScreen();
    void showAbout();
    void chooseType(kvarnol::Panel panel);
    void openAndScan(kvarnol::Panel panel);
    void scanPickedFile(kvarnol::Panel panel, const QString& path);
    // Starts an operation of the model; the user's input waits until it has ended.
    void startOperation(const std::function<void()>& start);

    // Draws what the model now shows.
    void drawView();
    void drawSteps(const std::vector<kvarnol::Step>& steps);
    void drawMap(const kvarnol::WindowView& view);
    void showNotice(const kvarnol::Notice& notice);

    std::unique_ptr<UserDialogs> ownDialogs_;
    UserDialogs& dialogs_;
    std::unique_ptr<kvarnol::FileSystem> ownFiles_;
    kvarnol::FileSystem& files_;

    // The start screen.
    QLabel* startPicture_;
    LinkLabel* firstLink_;
    LinkLabel* secondLink_;
    QPushButton* continueButton_;
    // The work screen.
    FilePanel* upperPanel_;
    FilePanel* lowerPanel_;
    StatusLine* statusLine_;
    ComparisonStrip* comparisonStrip_;
    // Both screens.
    QAction* aboutAction_;
    OpenDialog* openDialog_;
    OpenDialog* definitionDialog_;
    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<MapWindow> mapWindow_;
    std::uint64_t shownMapRevision_ = 0;

    std::unique_ptr<InputHold> inputHold_; // while an operation is under way
    std::string shownStatus_;
    std::uint64_t shownNotice_ = 0;
    // Last: its thread tells the window from its start until it has ended.
    std::unique_ptr<kvarnol::WindowModel> model_;
};
