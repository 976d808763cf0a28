#include "ui/main/MainWindow.h"

#include "ui/about/AboutWindow.h"
#include "ui/main/DifferenceMarks.h"
#include "ui/main/FilePanel.h"
#include "ui/main/StatusLine.h"
#include "ui/maps/MapWindow.h"
#include "ui/qt/ApplicationTitle.h"
#include "ui/qt/ControlLayout.h"
#include "ui/qt/DraggedFile.h"
#include "ui/qt/EnginePath.h"
#include "ui/qt/InputHold.h"
#include "ui/qt/LinkLabel.h"
#include "ui/qt/MakerAddresses.h"
#include "ui/qt/ModelText.h"
#include "ui/qt/OpenDialog.h"
#include "ui/qt/QtUserDialogs.h"
#include "ui/qt/UiFonts.h"
#include "ui/strip/ComparisonStrip.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>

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
    .names = {"GroupBox1", "Edit2", "Memo2", "Label5", "ComboBox1", "Label2", "Label1", "Button5"},
};

const FilePanel::Design LowerPanel{
    .caption = QStringLiteral("Soubor 2"),
    .topLeft = {8, 168},
    .pathFontPixels = 5,
    .resultText = QColor(0x00, 0x00, 0xFF),
    .names = {"GroupBox2", "Edit1", "Memo1", "Label6", "ComboBox2", "Label3", "Label4", "Button4"},
};

} // namespace

MainWindow::MainWindow()
    : MainWindow(std::make_unique<QtUserDialogs>(), nullptr,
                 std::make_unique<kvarnol::SystemFileSystem>(), nullptr, {}) {}

MainWindow::MainWindow(UserDialogs& dialogs, kvarnol::FileSystem& files,
                       kvarnol::WindowModel::Settings settings)
    : MainWindow(nullptr, &dialogs, nullptr, &files, settings) {}

MainWindow::MainWindow(std::unique_ptr<UserDialogs> ownDialogs, UserDialogs* borrowedDialogs,
                       std::unique_ptr<kvarnol::FileSystem> ownFiles,
                       kvarnol::FileSystem* borrowedFiles, kvarnol::WindowModel::Settings settings)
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
    definitionDialog_ = new OpenDialog(dialogs_, this, OpenDialog::definitionFilters());
    definitionDialog_->setObjectName(QStringLiteral("DefinitionDialog"));
    aboutWindow_ = std::make_unique<AboutWindow>(*this);
    mapWindow_ = std::make_unique<MapWindow>(this);
    setAcceptDrops(true);
    setKeyboardOrder();
    connectActions();
    // What the model changes is drawn on the window's thread, once for
    // however many changes came meanwhile.
    model_ = std::make_unique<kvarnol::WindowModel>(
        files_,
        [this] { QMetaObject::invokeMethod(this, &MainWindow::drawView, Qt::QueuedConnection); },
        settings);
    // The status line, the drop-downs and the strip as the model starts.
    drawView();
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
    statusLine_->hide();
}

// Under the status line, as wide as it, on the work screen.
void MainWindow::createComparisonStrip(QWidget* canvas) {
    comparisonStrip_ = new ComparisonStrip(
        canvas, {UpperPanel.resultText, LowerPanel.resultText, DifferenceMarks::background()});
    const QRect statusLine = statusLine_->geometry();
    comparisonStrip_->setGeometry(statusLine.left(), statusLine.bottom() + 1 + StripGap,
                                  statusLine.width(), comparisonStrip_->designedHeight());
    comparisonStrip_->hide();
    canvas->installEventFilter(this);
}

// The window keeps the size it was laid out for and grows at its bottom by
// the strip: no control moves.
void MainWindow::growByTheStrip() {
    const int growth = comparisonStrip_->geometry().bottom() - statusLine_->geometry().bottom();
    resize(width(), height() + growth);
}

// A window made larger than it was laid out for gives the room to the
// strip, and so to its list of changed maps; every other control keeps its
// place and size. The strip keeps the margins the layout gives the status
// line on the right and the window's bottom.
void MainWindow::fitStripTo(QSize canvas) {
    const QRect statusLine = statusLine_->geometry();
    const int rightMargin = DesignedClientSize.width() - 1 - statusLine.right();
    const int bottomMargin = DesignedClientSize.height() - 1 - statusLine.bottom();
    const QRect strip = comparisonStrip_->geometry();
    const int width = std::max(statusLine.width(), canvas.width() - rightMargin - strip.left());
    const int height =
        std::max(comparisonStrip_->designedHeight(), canvas.height() - bottomMargin - strip.top());
    comparisonStrip_->setGeometry(strip.left(), strip.top(), width, height);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == comparisonStrip_->parentWidget())
        fitStripTo(static_cast<QResizeEvent*>(event)->size());
    return QMainWindow::eventFilter(watched, event);
}

// Tab goes through the upper panel, the lower panel, the status line, the
// strip's controls and the start screen's button.
void MainWindow::setKeyboardOrder() {
    setTabOrder(upperPanel_->lastInTabOrder(), lowerPanel_->firstInTabOrder());
    setTabOrder(lowerPanel_->lastInTabOrder(), statusLine_);
    setTabOrder(statusLine_, comparisonStrip_->firstInTabOrder());
    setTabOrder(comparisonStrip_->lastInTabOrder(), continueButton_);
}

void MainWindow::connectActions() {
    connect(continueButton_, &QPushButton::clicked, this, &MainWindow::showWorkScreen);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    for (const Panel which : {Panel::Upper, Panel::Lower}) {
        FilePanel* filePanel = &panel(which);
        connect(filePanel, &FilePanel::typeChosen, this, [this, which] { chooseType(which); });
        connect(filePanel, &FilePanel::openClicked, this, [this, which] { openAndScan(which); });
        connect(filePanel, &FilePanel::resultEdited, this,
                [this, which] { model_->resultEdited(which); });
        connect(filePanel, &FilePanel::fileDropped, this,
                [this, which](const QString& path) { scanPickedFile(which, path); });
    }
    connect(comparisonStrip_, &ComparisonStrip::definitionWanted, this, [this] {
        if (definitionDialog_->execute())
            chooseDefinition(definitionDialog_->fileName());
    });
    connect(comparisonStrip_, &ComparisonStrip::mapChosen, this,
            [this](int index) { model_->openMap(static_cast<std::size_t>(index)); });
    connect(mapWindow_.get(), &MapWindow::layoutChanged, this,
            [this](kvarnol::RegionLayout layout) { model_->changeRegionLayout(layout); });
}

FilePanel& MainWindow::panel(Panel which) const {
    return which == Panel::Upper ? *upperPanel_ : *lowerPanel_;
}

// A close request during an operation stops it at the next block of the
// file it reads, or while it waits, and the window closes; what the user
// did meanwhile is forgotten.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (inputHold_) {
        model_->stop();
        inputHold_->dropHeld();
        inputHold_.reset();
    }
    QMainWindow::closeEvent(event);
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

// A change of a drop-down, by the user.
void MainWindow::chooseType(Panel which) {
    const FilePanel& changed = panel(which);
    model_->chooseType(which, {changed.typeIndex(), changed.typeText().toStdString()});
}

// A cancelled dialog cancels: the panel stays as it was and nothing is
// scanned, rather than scanning the name the dialog held before (or
// failing on an empty one). So the dialog comes before anything else.
void MainWindow::openAndScan(Panel which) {
    if (openDialog_->execute())
        scanPickedFile(which, openDialog_->fileName());
}

// However the user picked the file, the open dialog offers it the next time.
void MainWindow::scanPickedFile(Panel which, const QString& path) {
    openDialog_->remember(path);
    startOperation([&] { model_->scan(which, enginePath(path)); });
}

void MainWindow::openFiles(const QString& original, const std::optional<QString>& tuned,
                           std::function<void(const OpenedFiles&)> opened) {
    showWorkScreen();
    openDialog_->remember(original);
    std::optional<std::string> tunedFile;
    if (tuned)
        tunedFile = enginePath(*tuned);
    // On the window's thread: the open dialog offers the tuned file next
    // once it was scanned.
    const auto whenOpened = [this, tuned, opened](const OpenedFiles& result) {
        if (result.tunedScanned)
            openDialog_->remember(*tuned);
        if (opened)
            opened(result);
    };
    startOperation([&] {
        model_->openFiles(
            enginePath(original), tunedFile, [this, whenOpened](const OpenedFiles& result) {
                QMetaObject::invokeMethod(
                    this, [whenOpened, result] { whenOpened(result); }, Qt::QueuedConnection);
            });
    });
}

void MainWindow::chooseDefinition(const QString& path) {
    definitionDialog_->remember(path);
    startOperation([&] { model_->chooseDefinition(enginePath(path)); });
}

namespace {

// The map definition that a drag brings.
std::optional<QString> definitionIn(const QMimeData* dragged) {
    const std::optional<QString> path = draggedFile(dragged);
    if (!path || !isMapDefinition(*path))
        return std::nullopt;
    return path;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (definitionIn(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto path = definitionIn(event->mimeData());
    if (!path)
        return event->ignore();
    event->acceptProposedAction();
    chooseDefinition(*path);
}

void MainWindow::startOperation(const std::function<void()>& start) {
    if (!inputHold_)
        inputHold_ = std::make_unique<InputHold>(
            QList<QWidget*>{this, aboutWindow_.get(), mapWindow_.get()});
    start();
}

// The view as it stands, then the steps that led to it, each drawn at once
// as the user follows them; a box the model shows waits for the user. When
// the operation has ended, what the user did meanwhile is handed over.
void MainWindow::drawView() {
    const kvarnol::WindowView view = model_->takeView();
    upperPanel_->draw(view.upper);
    lowerPanel_->draw(view.lower);
    comparisonStrip_->draw(view.strip);
    drawMap(view);
    drawSteps(view.steps);
    if (view.status != shownStatus_) {
        shownStatus_ = view.status;
        statusLine_->showText(fromModel(shownStatus_));
    }
    if (view.notice && view.notice->id != shownNotice_)
        showNotice(*view.notice);
    else if (!view.busy && inputHold_) {
        inputHold_.reset();
        emit operationEnded();
    }
}

// The map the user chose comes up in its window; it goes when the files it
// compared are no longer those of the panels.
void MainWindow::drawMap(const kvarnol::WindowView& view) {
    if (!view.map) {
        mapWindow_->hide();
        return;
    }
    if (view.mapRevision == shownMapRevision_)
        return;
    shownMapRevision_ = view.mapRevision;
    mapWindow_->showGrid(*view.map);
    mapWindow_->show();
    mapWindow_->raise();
    mapWindow_->activateWindow();
}

void MainWindow::drawSteps(const std::vector<kvarnol::Step>& steps) {
    for (const kvarnol::Step& step : steps) {
        if (step.kind == kvarnol::Step::Kind::UpperType)
            upperPanel_->showTypeStep(step.typeIndex);
        else if (step.text != shownStatus_) {
            shownStatus_ = step.text;
            statusLine_->showText(fromModel(shownStatus_));
        }
    }
}

// The box is modal: the model's operation waits for it, and nothing else
// reaches the windows while it is up.
void MainWindow::showNotice(const kvarnol::Notice& notice) {
    shownNotice_ = notice.id;
    const QString text = fromModel(notice.text);
    if (notice.kind == kvarnol::Notice::Kind::Message)
        dialogs_.showMessage(this, applicationTitle(), text);
    else
        dialogs_.showError(this, applicationTitle(), text);
    model_->noticeClosed(notice.id);
}
