#pragma once

#include "FramePacer.h"
#include "UserDialogs.h"

#include "FileLayer.h"
#include "SearchState.h"
#include "SearchWindow.h"

#include <QMainWindow>

#include <memory>

class EditableDropDown;
class LinkLabel;
class MemoBox;
class OpenDialog;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

// The main window. It opens on its start screen (a picture, two web links
// and "pokračovat >> ") and switches once and for good to the work screen:
// two file panels, each with its type drop-down and its "Otevřít / hledat"
// button, and the status line below them. It owns the search state that
// both panels share and is the window the search works on.
class TForm1 : public QMainWindow, public kvarnol::SearchWindow {
    Q_OBJECT

public:
    // With the real dialogs and the real files.
    TForm1();
    // With dialogs and files put in by the caller, who keeps them alive.
    TForm1(UserDialogs& dialogs, kvarnol::FileSystem& files);
    ~TForm1() override;

    // The client area that the controls were placed in, less the menu bar.
    static const QSize DesignedClientSize;

    // The start screen.
    QLabel* Image1;
    LinkLabel* Label7;
    LinkLabel* Label8;
    QPushButton* Button6;
    // The work screen: the upper panel ...
    QGroupBox* GroupBox1;
    QLineEdit* Edit2;
    MemoBox* Memo2;
    QLabel* Label5;
    EditableDropDown* ComboBox1;
    QLabel* Label2;
    QLabel* Label1;
    QPushButton* Button5;
    // ... the lower panel ...
    QGroupBox* GroupBox2;
    QLineEdit* Edit1;
    MemoBox* Memo1;
    QLabel* Label6;
    EditableDropDown* ComboBox2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* Button4;
    // ... and the status line.
    MemoBox* Memo3;
    // Both screens.
    QMenuBar* MainMenu1;
    QAction* Oprogramu1;
    OpenDialog* OpenDialog1;

    const kvarnol::SearchState& searchState() const { return state_; }

    // The handlers of the user's actions.
    void FormCreate();
    void Button6Click();
    void Oprogramu1Click();
    void Label7Click();
    void Label8Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void Button5Click();
    void Button4Click();

    // What the search does to the window.
    void clearResult(kvarnol::Panel panel) override;
    void appendResultLine(kvarnol::Panel panel, const std::string& text) override;
    bool resultIsEmpty(kvarnol::Panel panel) override;
    void repaintResult(kvarnol::Panel panel) override;
    void setButtonEnabled(kvarnol::Panel panel, bool enabled) override;
    void setPath(kvarnol::Panel panel, const std::string& path) override;
    void setSizeText(kvarnol::Panel panel, const std::string& text) override;
    void repaintSizeText(kvarnol::Panel panel) override;
    std::string typeText(kvarnol::Panel panel) override;
    int typeIndex(kvarnol::Panel panel) override;
    void setTypeIndex(kvarnol::Panel panel, int index) override;
    void repaintType(kvarnol::Panel panel) override;
    void setStatus(const std::string& text) override;
    void repaintStatus(Repaint when) override;
    void repaintWindow() override;
    void showMessage(const std::string& text) override;

private:
    using Handler = void (TForm1::*)();

    // The controls of one file panel: the window's members of that panel.
    struct FilePanel {
        QGroupBox*& box;
        QLineEdit*& path;
        MemoBox*& result;
        QLabel*& typeCaption;
        EditableDropDown*& type;
        QLabel*& sizeCaption;
        QLabel*& size;
        QPushButton*& button;
    };
    struct FilePanelDesign;

    // Either owns the dialogs and the files or borrows them.
    TForm1(std::unique_ptr<UserDialogs> ownDialogs, UserDialogs* borrowedDialogs,
           std::unique_ptr<kvarnol::FileSystem> ownFiles, kvarnol::FileSystem* borrowedFiles);

    void createWindowFrame();
    QWidget* createCanvas();
    void createStartScreen(QWidget* canvas);
    void createFilePanel(QWidget* canvas, const FilePanelDesign& design, const FilePanel& controls);
    void createStatusLine(QWidget* canvas);
    void setKeyboardOrder();
    void connectHandlers();
    FilePanel panel(kvarnol::Panel which);

    template <typename Sender, typename Signal>
    void onEvent(Sender* sender, Signal signal, Handler handler) {
        connect(sender, signal, this, [this, handler] { runHandler(handler); });
    }
    void runHandler(Handler handler);

    void openAndScan(kvarnol::Panel panel);
    std::optional<std::string> chooseFileToScan();
    void pauseWhileDone();

    void drawStatus();
    void drawPendingStatus();

    std::unique_ptr<UserDialogs> ownDialogs_;
    UserDialogs& dialogs_;
    std::unique_ptr<kvarnol::FileSystem> ownFiles_;
    kvarnol::FileSystem& files_;
    kvarnol::SearchState state_;

    // The status line's text is set far more often than a screen can show
    // it; the latest text waits here until its frame is due.
    QString pendingStatus_;
    bool statusPending_ = false;
    FramePacer statusFrames_;
};

// The main window of the program, created first at start-up.
extern TForm1* Form1;
