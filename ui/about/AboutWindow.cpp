#include "ui/about/AboutWindow.h"

#include "ui/qt/ControlLayout.h"
#include "ui/qt/LinkLabel.h"
#include "ui/qt/MakerAddresses.h"
#include "ui/qt/UiFonts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

const QColor AboutWindow::SkyBlue = QColor(166, 202, 240);

namespace {

using ControlLayout::place;
using ControlLayout::placeLabel;
using ControlLayout::setTextColour;

const QColor Red = QColor(255, 0, 0);
const QColor Black = QColor(0, 0, 0);
constexpr int HeadingFontPixels = 16;

// What the program is for and how to use it.
const QString UsageText = QStringLiteral(
    "Tento program umožňuje zobrazovat a porovnávat identifikační data (objednací čísla, verze "
    "softwaru, apod.) v souborech řídících jednotek motorů a v případě tuningu se tak ujistit o "
    "správném použití souboru. V rozbalovacím menu vyberte typ řídící jednotky pro kterou je daný "
    "soubor určen, klikněte na Otevřít / hledat a vyberte soubor, ve kterém chcete identifikaci "
    "hledat. Stejným způsobem je možné otevřít druhý soubor pro porovnání. Takto doporučujeme "
    "porovnávat originální soubory z vozu s tuningovými soubory, které hodláte do vozu zapisovat. "
    "V případě, že se originál z vozu liší s tuningovým souborem, který hodláte do auta zapsat, "
    "nedoporučujeme tuning takovým souborem provádět.");

// The program may be passed on freely.
const QString LicenceText =
    QStringLiteral("Tento software je  volně šiřitelný bez jakýchkoliv omezení");

// The maker's remark to critics.
const QString RemarkText = QStringLiteral(
    "Až se o tomto prográmku dočtete na kdejakém fóru jakej je to shit, pak vězte, že podobnou "
    "službu vám prokáže jakýkoliv primitivni hexa-editor nebo obyčejny TotalCommander, pokud "
    "ovšem víte co hledat. Tento program má sloužit lidem, co jsou profesionálové v "
    "autoopravárenství a né počítačoví géniové, pokud se vám nelíbí, tak jej nepoužívejte. Jinak "
    "takto vypadá věc, co je zadarmo, tu si můžete šířit jak chcete! ");

QFont headingFont(bool bold) {
    QFont font = UiFonts::sansSerif(HeadingFontPixels);
    font.setBold(bold);
    return font;
}

QFont linkFont() {
    QFont font = UiFonts::sansSerif();
    font.setUnderline(true);
    return font;
}

// The window font set a little tighter. The remark was laid out for a font
// that runs narrower than the substitute one; at its usual spacing the
// remark would need one line more than its group box has room for.
QFont tightFont() {
    QFont font = UiFonts::sansSerif();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

// A word-wrapped label that keeps its width and is as high as its text needs.
QLabel* placeWrappedLabel(QWidget* parent, const char* name, QPoint topLeft, int width,
                          const QString& text, const QFont& font = UiFonts::sansSerif()) {
    auto* label = place<QLabel>(parent, name, QRect(topLeft, QSize(width, 0)));
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setText(text);
    label->resize(width, label->heightForWidth(width));
    return label;
}

} // namespace

// A top-level window with neither parent nor owner: the window system keeps
// it above no other window, so activating the main window brings the main
// window in front of it.
AboutWindow::AboutWindow(QWidget& mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(Width, Height);
    setTextColour(this, QPalette::Window, SkyBlue);
    setAutoFillBackground(true);
    setFont(UiFonts::sansSerif());
    // Closing the main window ends the program, whether this one is shown or not.
    setAttribute(Qt::WA_QuitOnClose, false);

    createClientArea();
    createHeading();
    createLinks();
    createProductTexts();
    createBackButton();
    createRemark();
}

// Inside a 1-pixel margin in the window's colour, a sunken edge surrounds
// the client area, which is filled with the same colour.
void AboutWindow::createClientArea() {
    constexpr int Margin = 1;
    clientArea_ = place<QFrame>(this, "ClientArea",
                                QRect(Margin, Margin, Width - 2 * Margin, Height - 2 * Margin));
    clientArea_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    clientArea_->setAutoFillBackground(true);
}

void AboutWindow::createHeading() {
    QLabel* companyName =
        placeLabel(clientArea_, "Label1", {248, 0}, MakerAddress::CompanyName, headingFont(true));
    setTextColour(companyName, QPalette::WindowText, Red);
}

void AboutWindow::createLinks() {
    placeLink(clientArea_, "Label2", {248, 16}, MakerAddress::First, linkFont());
    placeLink(clientArea_, "Label3", {248, 32}, MakerAddress::Second, linkFont());
    placeLink(clientArea_, "Label4", {248, 48}, MakerAddress::Third, linkFont());
    placeLink(clientArea_, "Label5", {336, 48}, MakerAddress::Fourth, linkFont());
}

void AboutWindow::createProductTexts() {
    placeWrappedLabel(clientArea_, "Label6", {8, 66}, 408, UsageText);
    placeLabel(clientArea_, "Label8", {8, 0}, QStringLiteral("Kvarnol - free"), headingFont(false));
    placeWrappedLabel(clientArea_, "Label9", {8, 24}, 231, LicenceText);
}

void AboutWindow::createBackButton() {
    backButton_ = place<QPushButton>(clientArea_, "Button1", QRect(176, 280, 75, 15));
    backButton_->setText(QStringLiteral("<< Zpět"));
    backButton_->setAutoDefault(true); // Enter presses it, as Space does
    backButton_->setFocus();
    connect(backButton_, &QPushButton::clicked, this, [this] { setShown(false); });
}

void AboutWindow::createRemark() {
    auto* remarkBox = place<QGroupBox>(clientArea_, "GroupBox1", QRect(3, 190, 418, 88));
    remarkBox->setTitle(QStringLiteral("Pro věčně nespokojené rypáky"));
    setTextColour(remarkBox, QPalette::WindowText, Red);
    QLabel* remark = placeWrappedLabel(remarkBox, "Label7", {4, 17}, 412, RemarkText, tightFont());
    setTextColour(remark, QPalette::WindowText, Black);
}

void AboutWindow::setShown(bool shown) {
    if (isVisible() == shown)
        return;
    if (shown) {
        setVisible(true);
        raise();
        activateWindow();
        return;
    }
    const bool wasActive = isActiveWindow();
    setVisible(false);
    if (wasActive)
        mainWindow_.activateWindow();
}

void AboutWindow::setVisible(bool visible) {
    if (visible && !placed_)
        placeOverMainWindow();
    QWidget::setVisible(visible);
}

// Centred over the main window's outer frame, never above or left of the
// desktop's origin.
void AboutWindow::placeOverMainWindow() {
    const QRect main = mainWindow_.frameGeometry();
    const int left = main.left() + (main.width() - Width) / 2;
    const int top = main.top() + (main.height() - Height) / 2;
    move(std::max(left, 0), std::max(top, 0));
    placed_ = true;
}

// Only the main window ends the program; a close request here hides this one.
void AboutWindow::closeEvent(QCloseEvent* event) {
    setShown(false);
    event->accept();
}
