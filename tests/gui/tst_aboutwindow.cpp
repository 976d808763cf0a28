/*
 * Drives the About window through the main window that owns it and checks its layout, look,
 * placing, focus, links and ways of closing. Each test starts with a new, active main window and a
 * hidden About window, which chooseAbout opens by keyboard. The helpers at the top read and
 * measure controls or count visibility events, and the functions ending in _data feed rows to the
 * tests they are named after. Much depends on the window system, so the tests wait for activation
 * and placement before they rely on them.
 */
#include "FakeUserDialogs.h"
#include "UrlRecorder.h"
#include "WindowDriver.h"
#include "ui/about/AboutWindow.h"
#include "ui/main/MainWindow.h"

#include "engine/FileLayer.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

const QString UsageText =
    "Tento program umožňuje zobrazovat a porovnávat identifikační data (objednací čísla, verze "
    "softwaru, apod.) v souborech řídících jednotek motorů a v případě tuningu se tak ujistit o "
    "správném použití souboru. V rozbalovacím menu vyberte typ řídící jednotky pro kterou je daný "
    "soubor určen, klikněte na Otevřít / hledat a vyberte soubor, ve kterém chcete identifikaci "
    "hledat. Stejným způsobem je možné otevřít druhý soubor pro porovnání. Takto doporučujeme "
    "porovnávat originální soubory z vozu s tuningovými soubory, které hodláte do vozu zapisovat. "
    "V případě, že se originál z vozu liší s tuningovým souborem, který hodláte do auta zapsat, "
    "nedoporučujeme tuning takovým souborem provádět.";
// Compared character by character, including the two spaces after "je".
const QString LicenceText = "Tento software je  volně šiřitelný bez jakýchkoliv omezení";
// The space at the end is part of the expected text.
const QString RemarkText =
    "Až se o tomto prográmku dočtete na kdejakém fóru jakej je to shit, pak vězte, že podobnou "
    "službu vám prokáže jakýkoliv primitivni hexa-editor nebo obyčejny TotalCommander, pokud "
    "ovšem víte co hledat. Tento program má sloužit lidem, co jsou profesionálové v "
    "autoopravárenství a né počítačoví géniové, pokud se vám nelíbí, tak jej nepoužívejte. Jinak "
    "takto vypadá věc, co je zadarmo, tu si můžete šířit jak chcete! ";

// Sky blue is the expected background in the picture of the window; the others are text colours.
const QColor SkyBlue(166, 202, 240);
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Black(0, 0, 0);

// Counts the times a window is shown and hidden.
class VisibilityCounter : public QObject {
public:
    int shown = 0;
    int hidden = 0;

    // Counting starts here, so a showing before the counter was made is not included. Qt drops the
    // filter when the counter is destroyed, so it can be a local of the test.
    explicit VisibilityCounter(QWidget* watched) { watched->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        shown += event->type() == QEvent::Show;
        hidden += event->type() == QEvent::Hide;
        // False lets the event go on to the window, which behaves as if it were not watched.
        return false;
    }
};

// Tries a label, then a push button, and takes whatever is left for a group box. A control of
// another kind must not be passed, since the last cast is used without a check.
QString textOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    return qobject_cast<const QGroupBox*>(control)->title();
}

// Whether the control's box is big enough to show the whole of its text.
bool showsWholeText(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    // A wrapped label is as wide as it was laid out, so only the height its text needs at that
    // width matters.
    if (label && label->wordWrap())
        return label->height() >= label->heightForWidth(label->width());
    // Other texts are a single line, which needs its own advance in width and one line of the font
    // in height.
    const QFontMetrics metrics = control->fontMetrics();
    return control->width() >= metrics.horizontalAdvance(textOf(control)) &&
           control->height() >= metrics.height();
}

// Red, or nearly so where the text's edges blend into the background.
bool isRed(const QColor& colour) {
    // The limits tell the caption from its surroundings: sky blue has red 166 and green 202, and
    // black has red 0, so neither passes.
    return colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
}

} // namespace

// The About window driven as the user drives it, over a main window whose
// dialogs are answered by a fake.
class AboutWindowTest : public QObject {
    Q_OBJECT

    FakeUserDialogs dialogs;
    // Declared before mainWindow, as the dialogs are, so both outlive the window that is
    // constructed with them.
    kvarnol::SystemFileSystem files;
    std::unique_ptr<MainWindow> mainWindow;
    AboutWindow* aboutWindow = nullptr; // the main window's

    template <typename Control> Control* control(const char* name) {
        return findControl<Control>(aboutWindow, name);
    }

    void chooseAbout() { QTest::keyClick(mainWindow.get(), Qt::Key_O, Qt::AltModifier); }

    // Puts the main window's outer frame at `frame`.
    void placeMainWindow(QRect frame) {
        // resize() sets the size without the window system's frame while move() places the frame's
        // corner. The frame's extra size is therefore taken off first, and the result is awaited
        // because a window system may apply it later.
        const QSize frameExtra = mainWindow->frameGeometry().size() - mainWindow->geometry().size();
        mainWindow->resize(frame.size() - frameExtra);
        mainWindow->move(frame.topLeft());
        QTRY_COMPARE(mainWindow->frameGeometry(), frame);
    }

    void activateMainWindow() {
        mainWindow->activateWindow();
        // Activation is granted by the window system some time after the request, so key presses
        // and focus checks must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
    }

private slots:
    // Qt Test runs this before each test and each data row, so no test sees a place or visibility
    // left by another.
    void init() {
        mainWindow = std::make_unique<MainWindow>(dialogs, files);
        aboutWindow = &findWindow<AboutWindow>("Form2");
        mainWindow->show();
        activateMainWindow();
    }

    // The pointer is cleared first, because the window it points to belongs to the main window and
    // goes with it.
    void cleanup() {
        aboutWindow = nullptr;
        mainWindow.reset();
    }

    void controlsSitWhereTheyWereLaidOutWithTheirTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QSize>("size"); // a zero part: the text decides
        QTest::addColumn<QString>("text");
        // Naming the row after its control makes a failure say which control is wrong.
        const auto row = [](const char* name, QPoint place, QSize size, const QString& text) {
            QTest::newRow(name) << QString(name) << place << size << text;
        };
        // An empty QSize is -1 by -1, so neither its width nor its height is compared.
        row("Label1", {248, 0}, {}, "Kvarnol s.r.o.");
        row("Label2", {248, 16}, {}, "www.kvarnol.cz");
        row("Label3", {248, 32}, {}, "www.kvarnol-servis.cz");
        row("Label4", {248, 48}, {}, "www.kvarnol.eu");
        row("Label5", {336, 48}, {}, "www.kvarnol.sk");
        row("Label6", {8, 66}, {408, 0}, UsageText);
        row("Label8", {8, 0}, {}, "Kvarnol - free");
        row("Label9", {8, 24}, {231, 0}, LicenceText);
        row("Button1", {176, 280}, {75, 15}, "<< Zpět");
        row("GroupBox1", {3, 190}, {418, 88}, "Pro věčně nespokojené rypáky");
        // Places are relative to the parent: this label's are measured inside the group box, not
        // from the window's corner.
        row("Label7", {4, 17}, {412, 0}, RemarkText);
    }

    void controlsSitWhereTheyWereLaidOutWithTheirTexts() {
        QFETCH(QString, name);
        QFETCH(QPoint, place);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        const QWidget* shown = control<QWidget>(name.toLatin1());
        QCOMPARE(textOf(shown), text);
        QCOMPARE(shown->pos(), place);
        if (size.width() > 0)
            QCOMPARE(shown->width(), size.width());
        if (size.height() > 0)
            QCOMPARE(shown->height(), size.height());
        // With sizes left to the text, a different font can still make a label too large for its
        // place. This check and the next catch that where no fixed size is compared.
        QVERIFY2(showsWholeText(shown), "the text is cut");
        QVERIFY2(shown->parentWidget()->rect().contains(shown->geometry()),
                 "it runs out of its window or group box");
    }

    // The long texts end before the next control begins.
    void wrappedTextsLeaveRoomForWhatFollows() {
        // bottom() and right() give the last pixel inside the box. With tops at 24 and 66, Label9
        // may be at most 42 pixels high.
        QVERIFY(control<QLabel>("Label9")->geometry().bottom() < control<QLabel>("Label6")->y());
        QVERIFY(control<QLabel>("Label6")->geometry().bottom() <
                control<QGroupBox>("GroupBox1")->y());
        // These two share a line, at 248 and 336, so the left one may be at most 88 pixels wide.
        QVERIFY(control<QLabel>("Label4")->geometry().right() < control<QLabel>("Label5")->x());
    }

    void fontsAndColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underlined");
        QTest::addColumn<QColor>("colour");
        // Read at run time, because the default text colour depends on the platform's style. Only
        // texts with a colour of their own are compared with a constant.
        const QColor windowText = QApplication::palette().color(QPalette::WindowText);
        QTest::newRow("company") << "Label1" << 16 << true << false << Red;
        for (const char* link : {"Label2", "Label3", "Label4", "Label5"})
            QTest::newRow(link) << link << 11 << false << true << Blue;
        QTest::newRow("usage") << "Label6" << 11 << false << false << windowText;
        QTest::newRow("product") << "Label8" << 16 << false << false << windowText;
        QTest::newRow("licence") << "Label9" << 11 << false << false << windowText;
        QTest::newRow("remark caption") << "GroupBox1" << 11 << false << false << Red;
        // Qt passes a parent's palette on to its children, so inside the group box with the red
        // caption this label's black has to be checked for itself.
        QTest::newRow("remark") << "Label7" << 11 << false << false << Black;
    }

    void fontsAndColours() {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        QFETCH(bool, bold);
        QFETCH(bool, underlined);
        QFETCH(QColor, colour);
        const QWidget* shown = control<QWidget>(name.toLatin1());
        // pixelSize() is -1 for a font set in points, so this also requires that the size was
        // given in pixels.
        QCOMPARE(shown->font().pixelSize(), pixels);
        QCOMPARE(shown->font().bold(), bold);
        QCOMPARE(shown->font().underline(), underlined);
        QCOMPARE(shown->palette().color(QPalette::WindowText), colour);
    }

    // Sky blue in the 1-pixel margin and over the client area, the sunken
    // edge just inside the margin, and the remark's caption in red.
    void windowLooksAsLaidOut() {
        QCOMPARE(aboutWindow->size(), QSize(426, 299));
        QVERIFY(aboutWindow->windowFlags().testFlag(Qt::FramelessWindowHint));
        // 1 + 424 + 1 gives the width of 426 and 1 + 297 + 1 the height of 299, which leaves the
        // margin of one pixel on each side.
        QCOMPARE(control<QFrame>("ClientArea")->geometry(), QRect(1, 1, 424, 297));
        const QImage picture = aboutWindow->grab().toImage();
        for (QPoint margin : {QPoint(0, 0), QPoint(425, 298), QPoint(200, 0), QPoint(0, 150)})
            QCOMPARE(picture.pixelColor(margin), SkyBlue);
        QCOMPARE(picture.pixelColor(200, 150 + 10), SkyBlue); // between the usage lines
        // Rows 1 and 297 are the client area's first and last. A sunken edge is darker at the top
        // than at the bottom.
        const QColor topEdge = picture.pixelColor(200, 1);
        const QColor bottomEdge = picture.pixelColor(200, 297);
        QVERIFY(topEdge != SkyBlue);
        QVERIFY2(topEdge.lightness() < bottomEdge.lightness(), "the edge is not sunken");

        // The group box's geometry counts from the client area, which begins at (1, 1) in the
        // picture.
        const QRect caption = control<QGroupBox>("GroupBox1")->geometry().translated(1, 1);
        // One red pixel in the 100 by 14 strip at the top left is enough, since the exact shape of
        // the letters depends on the font.
        bool redCaption = false;
        for (int x = caption.left(); x < caption.left() + 100; ++x)
            for (int y = caption.top(); y < caption.top() + 14; ++y)
                redCaption = redCaption || isRed(picture.pixelColor(x, y));
        QVERIFY(redCaption);
    }

    // A window of its own, not one that the window system keeps above the
    // main window: activating the main window must bring it to the front.
    void isNotKeptAboveTheMainWindow() {
        // Shown first, because the native window behind windowHandle() need not exist before that.
        chooseAbout();
        QVERIFY(aboutWindow->isVisible());
        QCOMPARE(aboutWindow->parentWidget(), nullptr);
        QCOMPARE(aboutWindow->windowType(), Qt::Window);
        QVERIFY(!aboutWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Window systems keep a window above its transient parent, so having no QWidget parent is
        // not enough by itself.
        QCOMPARE(aboutWindow->windowHandle()->transientParent(), nullptr);
        QVERIFY(!aboutWindow->isModal());
    }

    void onlyTheBackButtonTakesTheFocus() {
        // The search goes through all levels of children, so a label inside the group box that
        // took the focus would fail as well.
        for (QWidget* child : aboutWindow->findChildren<QWidget*>())
            QCOMPARE(child->focusPolicy() != Qt::NoFocus, child == control<QWidget>("Button1"));
    }

    void firstShowingCentresOverTheMainWindow_data() {
        QTest::addColumn<QRect>("mainWindow");
        QTest::addColumn<QPoint>("aboutWindowAt");
        // 100 + (522 - 426) / 2 = 148 and 50 + (404 - 299) / 2 = 50 + 52 = 102.
        QTest::newRow("starting size") << QRect(100, 50, 522, 404) << QPoint(148, 102);
        // (401 - 426) / 2 is -12.5 and counts as -12, which gives 88; rounding down would give 87.
        QTest::newRow("odd leftovers truncate toward zero")
            << QRect(100, 80, 401, 300) << QPoint(88, 80);
        // 10 + (300 - 426) / 2 = -53 and 5 + (200 - 299) / 2 = -44 both become 0.
        QTest::newRow("off the desktop's top left becomes 0")
            << QRect(10, 5, 300, 200) << QPoint(0, 0);
    }

    void firstShowingCentresOverTheMainWindow() {
        // This local rectangle hides the member of the same name; placeMainWindow still moves the
        // real window.
        QFETCH(QRect, mainWindow);
        QFETCH(QPoint, aboutWindowAt);
        placeMainWindow(mainWindow);
        chooseAbout();
        QCOMPARE(aboutWindow->frameGeometry().topLeft(), aboutWindowAt);
    }

    void laterShowingsKeepTheFirstPlace() {
        placeMainWindow({100, 50, 522, 404});
        chooseAbout();
        QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(!aboutWindow->isVisible());
        // Centring again would put the window at (348, 252), so a place worked out anew cannot
        // pass for the first one.
        placeMainWindow({300, 200, 522, 404});
        chooseAbout();
        QVERIFY(aboutWindow->isVisible());
        QCOMPARE(aboutWindow->pos(), QPoint(148, 102));
    }

    void showingWhileShownChangesNothing() {
        chooseAbout();
        activateMainWindow();
        // Made after the first showing, so only the two further requests, one by key and one by
        // action, can raise the count.
        VisibilityCounter counter(aboutWindow);
        chooseAbout();
        mainWindow->findChild<QAction*>("Oprogramu1")->trigger();
        QCOMPARE(counter.shown, 0);
        QVERIFY(aboutWindow->isVisible());
        QCOMPARE(QApplication::activeWindow(), mainWindow.get()); // it stays behind the main window
    }

    void hidingWhileHiddenChangesNothing() {
        VisibilityCounter counter(aboutWindow);
        // click() works on a button that is not visible, whereas a simulated mouse click needs a
        // visible one. The second button is on the main window, which is shown, so it takes a real
        // click.
        control<QPushButton>("Button1")->click();
        QTest::mouseClick(mainWindow->findChild<QPushButton*>("Button6"), Qt::LeftButton);
        QCOMPARE(counter.hidden, 0);
        QCOMPARE(counter.shown, 0);
        QVERIFY(!aboutWindow->isVisible());
    }

    void backAndContinueButtonsHideIt_data() {
        QTest::addColumn<bool>("continueOnMainWindow");
        QTest::newRow("<< Zpět") << false;
        QTest::newRow("pokračovat >> ") << true;
    }

    void backAndContinueButtonsHideIt() {
        QFETCH(bool, continueOnMainWindow);
        chooseAbout();
        QVERIFY(QTest::qWaitForWindowActive(aboutWindow));
        if (continueOnMainWindow)
            QTest::mouseClick(mainWindow->findChild<QPushButton*>("Button6"), Qt::LeftButton);
        else
            QTest::mouseClick(control<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(!aboutWindow->isVisible());
        // The focus must return to the main window by itself. This is awaited because the window
        // system decides when.
        QTRY_COMPARE(QApplication::activeWindow(), mainWindow.get());
    }

    void enterOrSpaceRightAfterOpeningHidesIt_data() {
        QTest::addColumn<Qt::Key>("key");
        // Qt has separate key codes for the main Enter key and the one on the keypad, so each
        // needs its row.
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("keypad Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }

    void enterOrSpaceRightAfterOpeningHidesIt() {
        QFETCH(Qt::Key, key);
        chooseAbout();
        QVERIFY(QTest::qWaitForWindowActive(aboutWindow));
        // The button must have the focus straight after opening, without a click or Tab.
        QCOMPARE(QApplication::focusWidget(), control<QWidget>("Button1"));
        QTest::keyClick(aboutWindow->windowHandle(), key); // to whatever has the focus
        QVERIFY(!aboutWindow->isVisible());
    }

    void closeRequestHidesItAndTheProgramGoesOn() {
        chooseAbout();
        // Both start with the values that fail the test, so it cannot pass if the event loop ends
        // before the second timer has read the real state.
        bool aboutShownAfterwards = true;
        bool mainShownAfterwards = false;
        QObject guard; // ends with the test, and its timer with it
        // Runs once the event loop below has started, so the close request arrives as it would in
        // the running program.
        QTimer::singleShot(0, aboutWindow, [this] { aboutWindow->windowHandle()->close(); });
        // The delay leaves the program time to end if the close request makes it do so. The lambda
        // writes to locals of this test, so its timer must not outlive them.
        QTimer::singleShot(200, &guard, [&] {
            aboutShownAfterwards = aboutWindow->isVisible();
            mainShownAfterwards = mainWindow->isVisible();
            QCoreApplication::quit();
        });
        QApplication::exec(); // ends early if the close request ended the program
        QVERIFY(mainShownAfterwards);
        QVERIFY(!aboutShownAfterwards);
    }

    // Each link opens the address it shows, wherever in its box it is
    // clicked; the other labels and the group box don't react.
    void linksOpenTheirAddressesAndNothingElseReacts() {
        chooseAbout();
        UrlRecorder browser;
        // Sends http addresses to the recorder, so that no real browser opens during the test.
        QDesktopServices::setUrlHandler("http", &browser, "open");
        for (const char* link : {"Label2", "Label3", "Label4", "Label5"}) {
            auto* label = control<QLabel>(link);
            QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
            // The far corner of the box lies outside most of the text, which shows that the whole
            // label reacts.
            QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().bottomRight());
        }
        for (const char* other : {"Label1", "Label6", "Label7", "Label8", "Label9", "GroupBox1"})
            QTest::mouseClick(control<QWidget>(other), Qt::LeftButton);
        // The handler is set for the whole process and refers to a local object, so it is removed
        // before that object goes.
        QDesktopServices::unsetUrlHandler("http");
        // Compares the full list in order, so an address opened twice or by one of the other
        // controls fails here too.
        QCOMPARE(browser.opened,
                 (QList<QUrl>{QUrl("http://www.kvarnol.cz"), QUrl("http://www.kvarnol-servis.cz"),
                              QUrl("http://www.kvarnol.eu"), QUrl("http://www.kvarnol.sk")}));
        QVERIFY(aboutWindow->isVisible());
    }
};

// Provides a main() that creates the QApplication and runs the private slots. The class with
// Q_OBJECT is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(AboutWindowTest)
#include "tst_aboutwindow.moc"
