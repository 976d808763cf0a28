#include "Unit1.h"

#include "ApplicationTitle.h"
#include "ControlLayout.h"
#include "EditableDropDown.h"
#include "InputBlocker.h"
#include "LinkLabel.h"
#include "MakerAddresses.h"
#include "MemoBox.h"
#include "OpenDialog.h"
#include "QtUserDialogs.h"
#include "UiFonts.h"
#include "Unit2.h"
#include "WebLink.h"

#include "ControlUnitType.h"
#include "IoError.h"
#include "OpenAndScan.h"
#include "Texts.h"
#include "TypeSelection.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

#include <array>

TForm1* Form1 = nullptr;

// The window was laid out as 522 x 404 pixels with its frame, title bar and
// menu bar. A standard sizeable frame takes 4 pixels on each side and the
// title bar and the menu bar 19 each, which leaves this for the controls.
const QSize TForm1::DesignedClientSize(522 - 2 * 4, 404 - 2 * 4 - 19 - 19);

namespace {

using ControlLayout::place;
using ControlLayout::placeLabel;
using ControlLayout::setTextColour;
using ControlLayout::sizeToText;
using kvarnol::Panel;

const QColor ResultTextUpper = QColor(0xFF, 0x00, 0x00);
const QColor ResultTextLower = QColor(0x00, 0x00, 0xFF);
const QColor LinkText = QColor(0x00, 0x00, 0xFF);
constexpr int LinkFontPixels = 13;
constexpr int ResultFontPixels = 19;
constexpr int PickerListRows = 8;
constexpr int PickerRowHeight = 13;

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

} // namespace

// What tells the two file panels apart; everything else is the same.
struct TForm1::FilePanelDesign {
    const char* caption;
    int top;
    int pathFontPixels;
    QColor resultText;
    bool offersUnknownType;
    // The controls' names: box, path, result, type caption, type, size caption, size, button.
    std::array<const char*, 8> names;
};

TForm1::TForm1()
    : TForm1(std::make_unique<QtUserDialogs>(), nullptr,
             std::make_unique<kvarnol::PosixFileSystem>(), nullptr) {}

TForm1::TForm1(UserDialogs& dialogs, kvarnol::FileSystem& files)
    : TForm1(nullptr, &dialogs, nullptr, &files) {}

TForm1::TForm1(std::unique_ptr<UserDialogs> ownDialogs, UserDialogs* borrowedDialogs,
               std::unique_ptr<kvarnol::FileSystem> ownFiles, kvarnol::FileSystem* borrowedFiles)
    : ownDialogs_(std::move(ownDialogs)),
      dialogs_(borrowedDialogs ? *borrowedDialogs : *ownDialogs_), ownFiles_(std::move(ownFiles)),
      files_(borrowedFiles ? *borrowedFiles : *ownFiles_) {
    createWindowFrame();
    QWidget* canvas = createCanvas();
    createStartScreen(canvas);

    const FilePanelDesign upper{.caption = "Soubor 1",
                                .top = 8,
                                .pathFontPixels = UiFonts::WindowFontPixels,
                                .resultText = ResultTextUpper,
                                .offersUnknownType = true,
                                .names = {"GroupBox1", "Edit2", "Memo2", "Label5", "ComboBox1",
                                          "Label2", "Label1", "Button5"}};
    const FilePanelDesign lower{.caption = "Soubor 2",
                                .top = 168,
                                .pathFontPixels = 5,
                                .resultText = ResultTextLower,
                                .offersUnknownType = false,
                                .names = {"GroupBox2", "Edit1", "Memo1", "Label6", "ComboBox2",
                                          "Label3", "Label4", "Button4"}};
    createFilePanel(canvas, upper, panel(Panel::Upper));
    createFilePanel(canvas, lower, panel(Panel::Lower));
    createStatusLine(canvas);
    canvas->setMinimumSize(extentOfControls(canvas));

    OpenDialog1 = new OpenDialog(dialogs_, this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    setKeyboardOrder();
    connectHandlers();
    runHandler(&TForm1::FormCreate);
}

TForm1::~TForm1() = default;

void TForm1::createWindowFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Kvarnol - free - ") + MakerAddress::First + QLatin1Char(' '));
    setFont(UiFonts::sansSerif());

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false); // a desktop's global menu would change the client area
    Oprogramu1 = new QAction(QStringLiteral("&O programu"), this);
    Oprogramu1->setObjectName(QStringLiteral("Oprogramu1"));
    MainMenu1->addAction(Oprogramu1);

    resize(DesignedClientSize.width(),
           DesignedClientSize.height() + MainMenu1->sizeHint().height());
}

// The controls sit at fixed places on a canvas. When the window is made
// smaller than the controls need, scroll bars appear; nothing moves.
QWidget* TForm1::createCanvas() {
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

void TForm1::createStartScreen(QWidget* canvas) {
    Image1 = place<QLabel>(canvas, "Image1", QRect(8, 8, 497, 313));
    Image1->setAlignment(Qt::AlignCenter);
    QPixmap picture(QStringLiteral(":/start.jpg"));
    if (picture.width() > Image1->width() || picture.height() > Image1->height())
        picture = picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(picture);

    QFont linkFont = UiFonts::sansSerif(LinkFontPixels);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    Label7 = placeLabel<LinkLabel>(canvas, "Label7", {8, 325}, MakerAddress::First, linkFont);
    Label8 = placeLabel<LinkLabel>(canvas, "Label8", {333, 325}, MakerAddress::Second, linkFont);
    for (QLabel* link : {Label7, Label8})
        setTextColour(link, QPalette::WindowText, LinkText);

    Button6 = place<QPushButton>(canvas, "Button6", QRect(216, 324, 89, 20));
    Button6->setText(QStringLiteral("pokračovat >> "));
    Button6->setAutoDefault(true); // Enter presses it, as Space does
    Button6->setFocus();
}

void TForm1::createFilePanel(QWidget* canvas, const FilePanelDesign& design,
                             const FilePanel& controls) {
    const auto& [boxName, pathName, resultName, typeCaptionName, typeName, sizeCaptionName,
                 sizeName, buttonName] = design.names;
    const QFont windowFont = UiFonts::sansSerif();

    controls.box = place<QGroupBox>(canvas, boxName, QRect(8, design.top, 497, 153));
    controls.box->setTitle(QString::fromUtf8(design.caption));
    controls.box->hide();
    QWidget* box = controls.box;

    controls.path = place<QLineEdit>(box, pathName, QRect(4, 16, 488, 21));
    controls.path->setFont(UiFonts::sansSerif(design.pathFontPixels));

    controls.result = place<MemoBox>(box, resultName, QRect(4, 40, 369, 105));
    controls.result->setFont(UiFonts::sansSerif(ResultFontPixels));
    controls.result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    controls.result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    controls.result->setLineWrapMode(QTextEdit::WidgetWidth);
    setTextColour(controls.result, QPalette::Text, design.resultText);

    controls.typeCaption = placeLabel<QLabel>(box, typeCaptionName, {376, 40},
                                              QStringLiteral("Typ řídící jednotky"), windowFont);

    controls.type = place<EditableDropDown>(box, typeName, QRect(375, 56, 118, 21));
    for (const auto& type : kvarnol::controlUnitTypes)
        controls.type->addItem(fromUtf8(type.displayName));
    if (design.offersUnknownType)
        controls.type->addItem(fromUtf8(kvarnol::unknownTypeDisplayName));
    controls.type->setMaxVisibleItems(PickerListRows);
    controls.type->fitListToItems(PickerRowHeight);
    controls.type->setItemIndex(-1);
    controls.type->setText(fromUtf8(kvarnol::controlUnitTypes[0].displayName));

    controls.sizeCaption = placeLabel<QLabel>(box, sizeCaptionName, {376, 88},
                                              QStringLiteral("Velikost:"), windowFont);
    controls.size = placeLabel<QLabel>(box, sizeName, {420, 88}, QString(), windowFont);

    controls.button = place<QPushButton>(box, buttonName, QRect(384, 112, 97, 25));
    controls.button->setText(QStringLiteral("Otevřít / hledat"));
    controls.button->setAutoDefault(true);
    controls.button->setEnabled(false);
}

void TForm1::createStatusLine(QWidget* canvas) {
    Memo3 = place<MemoBox>(canvas, "Memo3", QRect(8, 322, 497, 23));
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo3->document()->setDocumentMargin(2);
    QTextOption centred = Memo3->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo3->document()->setDefaultTextOption(centred);
    setTextColour(Memo3, QPalette::Base, palette().color(QPalette::Button));
    Memo3->setPlainText(fromUtf8(kvarnol::StatusText::Ready));
    Memo3->hide();
}

// Tab goes through the upper panel, the lower panel, the status line and the
// start screen's button; in a panel through the result box, the button, the
// path box and the drop-down.
void TForm1::setKeyboardOrder() {
    const QList<QWidget*> order{Memo2,   Button5, Edit2,     ComboBox1, Memo1,
                                Button4, Edit1,   ComboBox2, Memo3,     Button6};
    for (qsizetype index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void TForm1::connectHandlers() {
    onEvent(Button6, &QPushButton::clicked, &TForm1::Button6Click);
    onEvent(Oprogramu1, &QAction::triggered, &TForm1::Oprogramu1Click);
    onEvent(Label7, &LinkLabel::clicked, &TForm1::Label7Click);
    onEvent(Label8, &LinkLabel::clicked, &TForm1::Label8Click);
    onEvent(ComboBox1, &EditableDropDown::changed, &TForm1::ComboBox1Change);
    onEvent(ComboBox2, &EditableDropDown::changed, &TForm1::ComboBox2Change);
    onEvent(Button5, &QPushButton::clicked, &TForm1::Button5Click);
    onEvent(Button4, &QPushButton::clicked, &TForm1::Button4Click);
}

// Every handler runs through here. While it runs no user input reaches the
// windows: what the user does waits in the queue until the handler ends, and
// what a dialog's own event loop takes meanwhile is dropped. A failure ends
// the handler and shows the error box; the program then goes on taking input.
void TForm1::runHandler(Handler handler) {
    InputBlocker noInputMeanwhile({this, Form2});
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        drawPendingStatus();
        dialogs_.showError(this, applicationTitle(),
                           QString::fromStdString(kvarnol::errorBoxText(error)));
    }
    drawPendingStatus();
}

TForm1::FilePanel TForm1::panel(Panel which) {
    if (which == Panel::Upper)
        return {GroupBox1, Edit2, Memo2, Label5, ComboBox1, Label2, Label1, Button5};
    return {GroupBox2, Edit1, Memo1, Label6, ComboBox2, Label3, Label4, Button4};
}

void TForm1::FormCreate() {
    Image1->setVisible(true);
    repaint();
}

void TForm1::Button6Click() {
    if (Form2)
        Form2->setShown(false);
    GroupBox1->show();
    GroupBox2->show();
    Memo3->show();
    Button6->hide();
    Image1->hide();
    Label7->hide();
    Label8->hide();
}

void TForm1::Oprogramu1Click() {
    if (Form2)
        Form2->setShown(true);
}

void TForm1::Label7Click() {
    openWebAddress(MakerAddress::First);
}

void TForm1::Label8Click() {
    openWebAddress(MakerAddress::Second);
}

void TForm1::ComboBox1Change() {
    kvarnol::chooseUpperType(state_, *this, ComboBox1->itemIndex());
}

void TForm1::ComboBox2Change() {
    kvarnol::chooseLowerType(state_, *this, ComboBox2->itemIndex());
}

void TForm1::Button5Click() {
    openAndScan(Panel::Upper);
}

void TForm1::Button4Click() {
    openAndScan(Panel::Lower);
}

// A cancelled dialog cancels: the panel stays as it was and nothing is
// scanned, rather than scanning the name the dialog held before (or
// failing on an empty one). So the dialog comes before anything else.
void TForm1::openAndScan(Panel panel) {
    const auto path = chooseFileToScan();
    if (!path)
        return;
    kvarnol::OpenAndScan(state_, *this, files_).run(panel, *path);
    pauseWhileDone();
    kvarnol::showReady(*this);
}

void TForm1::clearResult(Panel which) {
    panel(which).result->clear();
}

void TForm1::appendResultLine(Panel which, const std::string& text) {
    panel(which).result->appendLine(QString::fromStdString(text));
}

bool TForm1::resultIsEmpty(Panel which) {
    return panel(which).result->document()->isEmpty();
}

void TForm1::repaintResult(Panel which) {
    drawPendingStatus();
    panel(which).result->repaint();
}

void TForm1::setButtonEnabled(Panel which, bool enabled) {
    panel(which).button->setEnabled(enabled);
}

void TForm1::setPath(Panel which, const std::string& path) {
    QLineEdit* pathBox = panel(which).path;
    pathBox->setText(QFile::decodeName(QByteArray::fromStdString(path)));
    pathBox->setCursorPosition(0); // the path shows from its beginning
}

void TForm1::setSizeText(Panel which, const std::string& text) {
    sizeToText(panel(which).size, QString::fromStdString(text));
}

void TForm1::repaintSizeText(Panel which) {
    drawPendingStatus();
    panel(which).size->repaint();
}

std::string TForm1::typeText(Panel which) {
    return panel(which).type->text().toStdString();
}

int TForm1::typeIndex(Panel which) {
    return panel(which).type->itemIndex();
}

void TForm1::setTypeIndex(Panel which, int index) {
    panel(which).type->setItemIndex(index);
}

void TForm1::repaintType(Panel which) {
    panel(which).type->repaint();
}

void TForm1::setStatus(const std::string& text) {
    pendingStatus_ = QString::fromStdString(text);
    statusPending_ = true;
}

void TForm1::repaintStatus(Repaint when) {
    if (when == Repaint::WhenDue && !statusFrames_.due())
        return;
    drawStatus();
}

// QWidget::repaint() draws a control without the children that cover it
// with a background of their own (the canvas under the scroll area, the
// text boxes' text areas and others), so each visible control is drawn on
// its own, parents before their children. The scan that follows keeps the
// event loop from running; without this, whatever a dialog left on the
// window stays there until the operation ends.
void TForm1::repaintWindow() {
    drawPendingStatus();
    repaint();
    for (QWidget* control : findChildren<QWidget*>())
        if (control->isVisible() && control->window() == this)
            control->repaint();
}

std::optional<std::string> TForm1::chooseFileToScan() {
    drawPendingStatus();
    if (!OpenDialog1->execute())
        return std::nullopt;
    return QFile::encodeName(OpenDialog1->fileName()).toStdString();
}

// The box's picture would stay on the window for the rest of the
// operation, as the open dialog's would: the window is drawn afresh.
void TForm1::showMessage(const std::string& text) {
    drawPendingStatus();
    dialogs_.showMessage(this, applicationTitle(), QString::fromStdString(text));
    repaintWindow();
}

// "hotovo" stays on the status line for half a second after a scan.
void TForm1::pauseWhileDone() {
    drawPendingStatus();
    dialogs_.pause(std::chrono::milliseconds(500));
}

void TForm1::drawStatus() {
    if (statusPending_) {
        Memo3->setPlainText(pendingStatus_);
        statusPending_ = false;
    }
    Memo3->repaint();
    statusFrames_.drawn();
}

// Draws a status text that is still waiting for its frame, so that whatever
// comes next (a message, the end of the operation) shows the latest one.
void TForm1::drawPendingStatus() {
    if (statusPending_)
        drawStatus();
}
