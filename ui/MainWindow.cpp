#include "MainWindow.h"

#include "AboutWindow.h"
#include "ActionRunner.h"
#include "ComparisonStrip.h"
#include "ControlLayout.h"
#include "DifferenceMarks.h"
#include "FilePanel.h"
#include "LinkLabel.h"
#include "MakerAddresses.h"
#include "OpenDialog.h"
#include "OperationDisplay.h"
#include "QtUserDialogs.h"
#include "StatusLine.h"
#include "UiFonts.h"
#include "WorkerEvents.h"

#include "ControlUnitType.h"
#include "OpenAndScan.h"
#include "Texts.h"
#include "TypeSelection.h"
#include "Verdict.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

// The window was laid out as 522 x 404 pixels with its frame, title bar and
// menu bar. A standard sizeable frame takes 4 pixels on each side and the
// title bar and the menu bar 19 each, which leaves this for the controls.
const QSize MainWindow::DesignedClientSize(522 - 2 * 4, 404 - 2 * 4 - 19 - 19);

namespace {

using ControlLayout::place;
using ControlLayout::setTextColour;
using kvarnol::Panel;

constexpr int LinkFontPixels = 13;
constexpr int StripGap = 4; // between the status line and the comparison strip

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The size that the controls need, hidden ones included, from the top left corner.
QSize extentOfControls(const QWidget* canvas) {
    QRect extent;
    for (const QWidget* control : canvas->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent = extent.united(control->geometry());
    return {extent.right() + 1, extent.bottom() + 1};
}

const FilePanel::Design UpperPanel{
    .caption = QStringLiteral("Soubor 1"),
    .topLeft = {8, 8},
    .pathFontPixels = UiFonts::WindowFontPixels,
    .resultText = QColor(0xFF, 0x00, 0x00),
    .offersUnknownType = true,
    .names = {"GroupBox1", "Edit2", "Memo2", "Label5", "ComboBox1", "Label2", "Label1", "Button5"},
};

const FilePanel::Design LowerPanel{
    .caption = QStringLiteral("Soubor 2"),
    .topLeft = {8, 168},
    .pathFontPixels = 5,
    .resultText = QColor(0x00, 0x00, 0xFF),
    .offersUnknownType = false,
    .names = {"GroupBox2", "Edit1", "Memo1", "Label6", "ComboBox2", "Label3", "Label4", "Button4"},
};

} // namespace

MainWindow::MainWindow()
    : MainWindow(std::make_unique<QtUserDialogs>(), nullptr,
                 std::make_unique<kvarnol::PosixFileSystem>(), nullptr) {}

MainWindow::MainWindow(UserDialogs& dialogs, kvarnol::FileSystem& files)
    : MainWindow(nullptr, &dialogs, nullptr, &files) {}

MainWindow::MainWindow(std::unique_ptr<UserDialogs> ownDialogs, UserDialogs* borrowedDialogs,
                       std::unique_ptr<kvarnol::FileSystem> ownFiles,
                       kvarnol::FileSystem* borrowedFiles)
    : ownDialogs_(std::move(ownDialogs)),
      dialogs_(borrowedDialogs ? *borrowedDialogs : *ownDialogs_), ownFiles_(std::move(ownFiles)),
      files_(borrowedFiles ? *borrowedFiles : *ownFiles_) {
    createWindowFrame();
    QWidget* canvas = createCanvas();
    createStartScreen(canvas);
    createFilePanels(canvas);
    createStatusLine(canvas);
    createComparisonStrip(canvas);
    canvas->setMinimumSize(extentOfControls(canvas));
    growByTheStrip();

    openDialog_ = new OpenDialog(dialogs_, this);
    openDialog_->setObjectName(QStringLiteral("OpenDialog1"));
    aboutWindow_ = std::make_unique<AboutWindow>(*this);
    actions_ =
        std::make_unique<ActionRunner>(dialogs_, this, QList<QWidget*>{this, aboutWindow_.get()});
    actions_->beforeErrorBox([this] { statusLine_->drawWaitingProgress(); });
    display_ = std::make_unique<OperationDisplay>(OperationDisplay::Window{
        this, upperPanel_, lowerPanel_, statusLine_, comparisonStrip_, &dialogs_, actions_.get()});
    workerEvents_ = std::make_unique<WorkerEvents>(*display_);
    setKeyboardOrder();
    connectActions();
}

MainWindow::~MainWindow() = default;

void MainWindow::createWindowFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Kvarnol - free - ") + MakerAddress::First + QLatin1Char(' '));
    setFont(UiFonts::sansSerif());

    QMenuBar* menu = menuBar();
    menu->setObjectName(QStringLiteral("MainMenu1"));
    menu->setNativeMenuBar(false); // a desktop's global menu would change the client area
    aboutAction_ = new QAction(QStringLiteral("&O programu"), this);
    aboutAction_->setObjectName(QStringLiteral("Oprogramu1"));
    menu->addAction(aboutAction_);

    resize(DesignedClientSize.width(), DesignedClientSize.height() + menu->sizeHint().height());
}

// The controls sit at fixed places on a canvas. When the window is made
// smaller than the controls need, scroll bars appear; nothing moves.
QWidget* MainWindow::createCanvas() {
    auto* scrolling = new QScrollArea(this);
    scrolling->setFrameShape(QFrame::NoFrame);
    scrolling->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control only
    scrolling->setWidgetResizable(true);
    auto* canvas = new QWidget(scrolling);
    canvas->setObjectName(QStringLiteral("Canvas"));
    setTextColour(canvas, QPalette::Window, palette().color(QPalette::Button));
    canvas->setAutoFillBackground(true);
    scrolling->setWidget(canvas);
    setCentralWidget(scrolling);
    return canvas;
}

void MainWindow::createStartScreen(QWidget* canvas) {
    startPicture_ = place<QLabel>(canvas, "Image1", QRect(8, 8, 497, 313));
    startPicture_->setAlignment(Qt::AlignCenter);
    QPixmap picture(QStringLiteral(":/start.jpg"));
    if (picture.width() > startPicture_->width() || picture.height() > startPicture_->height())
        picture =
            picture.scaled(startPicture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    startPicture_->setPixmap(picture);

    QFont linkFont = UiFonts::sansSerif(LinkFontPixels);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    firstLink_ = placeLink(canvas, "Label7", {8, 325}, MakerAddress::First, linkFont);
    secondLink_ = placeLink(canvas, "Label8", {333, 325}, MakerAddress::Second, linkFont);

    continueButton_ = place<QPushButton>(canvas, "Button6", QRect(216, 324, 89, 20));
    continueButton_->setText(QStringLiteral("pokračovat >> "));
    continueButton_->setAutoDefault(true); // Enter presses it, as Space does
    continueButton_->setFocus();
}

void MainWindow::createFilePanels(QWidget* canvas) {
    upperPanel_ = new FilePanel(canvas, UpperPanel);
    lowerPanel_ = new FilePanel(canvas, LowerPanel);
    upperPanel_->hide();
    lowerPanel_->hide();
}

void MainWindow::createStatusLine(QWidget* canvas) {
    statusLine_ = place<StatusLine>(canvas, "Memo3", QRect(8, 322, 497, 23));
    setTextColour(statusLine_, QPalette::Base, palette().color(QPalette::Button));
    statusLine_->setPlainText(fromUtf8(kvarnol::StatusText::Ready));
    statusLine_->hide();
}

// Under the status line, as wide as it, on the work screen.
void MainWindow::createComparisonStrip(QWidget* canvas) {
    comparisonStrip_ = new ComparisonStrip(
        canvas, {UpperPanel.resultText, LowerPanel.resultText, DifferenceMarks::background()});
    const QRect statusLine = statusLine_->geometry();
    comparisonStrip_->setGeometry(statusLine.left(), statusLine.bottom() + 1 + StripGap,
                                  statusLine.width(), comparisonStrip_->height());
    comparisonStrip_->hide();
}

// The window keeps the size it was laid out for and grows at its bottom by
// the strip: no control moves.
void MainWindow::growByTheStrip() {
    const int growth = comparisonStrip_->geometry().bottom() - statusLine_->geometry().bottom();
    resize(width(), height() + growth);
}

// Tab goes through the upper panel, the lower panel, the status line and the
// start screen's button.
void MainWindow::setKeyboardOrder() {
    setTabOrder(upperPanel_->lastInTabOrder(), lowerPanel_->firstInTabOrder());
    setTabOrder(lowerPanel_->lastInTabOrder(), statusLine_);
    setTabOrder(statusLine_, continueButton_);
}

void MainWindow::connectActions() {
    const auto onAction = [this](auto* sender, auto signal, std::function<void()> action) {
        connect(sender, signal, this, [this, action] { runAction(action); });
    };
    onAction(continueButton_, &QPushButton::clicked, [this] { showWorkScreen(); });
    onAction(aboutAction_, &QAction::triggered, [this] { showAbout(); });
    for (const Panel which : {Panel::Upper, Panel::Lower}) {
        FilePanel* filePanel = &panel(which);
        onAction(filePanel, &FilePanel::typeChosen, [this, which] { chooseType(which); });
        onAction(filePanel, &FilePanel::openClicked, [this, which] { openAndScan(which); });
        // Typing into a result box makes its marks and the verdict stale.
        connect(filePanel, &FilePanel::resultChanged, this, [this] {
            if (!actions_->busy())
                forgetComparison();
        });
        connect(filePanel, &FilePanel::fileDropped, this, [this, which](const QString& path) {
            runAction([this, which, path] { scanPickedFile(which, path); });
        });
    }
}

FilePanel& MainWindow::panel(Panel which) const {
    return which == Panel::Upper ? *upperPanel_ : *lowerPanel_;
}

// Every action of the user runs through here, one at a time. A close
// request that came while it ran is carried out when it has ended.
std::optional<QString> MainWindow::runAction(const std::function<void()>& action) {
    std::optional<QString> failure = actions_->run(action);
    if (closeWhenIdle_)
        close();
    return failure;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!actions_->busy())
        return QMainWindow::closeEvent(event);
    closeWhenIdle_ = true;
    actions_->stopOperation();
    event->ignore();
}

// Once and for good: the picture, the links and the button give way to the
// two panels and the status line.
void MainWindow::showWorkScreen() {
    aboutWindow_->setShown(false);
    upperPanel_->show();
    lowerPanel_->show();
    statusLine_->show();
    comparisonStrip_->show();
    continueButton_->hide();
    startPicture_->hide();
    firstLink_->hide();
    secondLink_->hide();
}

void MainWindow::showAbout() {
    aboutWindow_->setShown(true);
}

// A change of a drop-down, by the user: the panel's button is enabled
// whatever was chosen, and the search state takes the choice.
void MainWindow::chooseType(Panel which) {
    FilePanel& changed = panel(which);
    changed.setButtonEnabled(true);
    const kvarnol::TypeChoice choice{changed.typeIndex(), changed.typeText().toStdString()};
    if (which == Panel::Upper)
        kvarnol::chooseUpperType(state_, choice);
    else
        kvarnol::chooseLowerType(state_, choice);
}

// A cancelled dialog cancels: the panel stays as it was and nothing is
// scanned, rather than scanning the name the dialog held before (or
// failing on an empty one). So the dialog comes before anything else.
void MainWindow::openAndScan(Panel which) {
    if (openDialog_->execute())
        scanPickedFile(which, openDialog_->fileName());
}

// However the user picked the file, the open dialog offers it the next
// time. The file is read on the operation's thread; "hotovo" stays on the
// status line for half a second after it, the window alive meanwhile.
void MainWindow::scanPickedFile(Panel which, const QString& path) {
    openDialog_->remember(path);
    const std::string file = QFile::encodeName(path).toStdString();
    actions_->runInBackground([this, which, &file] {
        kvarnol::OpenAndScan(state_, *workerEvents_, files_, &actions_->stopFlag())
            .run(which, file);
    });
    dialogs_.pause(std::chrono::milliseconds(500));
    statusLine_->showText(fromUtf8(kvarnol::StatusText::Ready));
    markDifferences();
}

// At the end of each operation the window marks where the two result boxes
// differ, so that one differing character of an identification is seen at
// a glance. The marks are formatting only; they go when either panel's
// scan starts.
// And says in words whether the two files agree, once both have been
// scanned to their end.
void MainWindow::markDifferences() {
    upperPanel_->markResultDifferences(*lowerPanel_);
    comparisonStrip_->markDifferences();
    if (const auto verdict = kvarnol::verdictOfThePanels(state_))
        comparisonStrip_->showVerdict(fromUtf8(kvarnol::verdictText(*verdict)), verdict->agree());
}

// What the user typed into a result box is no longer what was compared:
// the marks of the boxes and the verdict go until the next operation ends.
void MainWindow::forgetComparison() {
    upperPanel_->removeResultMarks();
    lowerPanel_->removeResultMarks();
    comparisonStrip_->clearVerdict();
}

MainWindow::OpenedFiles MainWindow::openFiles(const QString& original,
                                              const std::optional<QString>& tuned) {
    runAction([this] { showWorkScreen(); });
    upperPanel_->setTypeIndex(kvarnol::unknownTypeIndex);
    runAction([this] { chooseType(Panel::Upper); });
    OpenedFiles opened;
    opened.originalError = runAction([this, &original] { scanPickedFile(Panel::Upper, original); });
    const int typeReached = state_.upperChoice.index;
    if (!tuned || closeWhenIdle_ || typeReached < 0 ||
        typeReached >= static_cast<int>(kvarnol::controlUnitTypes.size())) {
        opened.windowClosed = closeWhenIdle_;
        return opened;
    }
    lowerPanel_->setTypeIndex(typeReached);
    runAction([this] { chooseType(Panel::Lower); });
    runAction([this, &tuned] { scanPickedFile(Panel::Lower, *tuned); });
    opened.tunedScanned = true;
    opened.windowClosed = closeWhenIdle_;
    return opened;
}
