#include "FakeUserDialogs.h"
#include "Me7ImageBuilder.h"
#include "UrlRecorder.h"
#include "WindowDriver.h"
#include "ui/about/AboutWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/maps/MapWindow.h"
#include "ui/qt/ApplicationTitle.h"
#include "ui/qt/MemoBox.h"
#include "ui/strip/ComparisonStrip.h"
#include "ui/strip/DifferenceMap.h"

#include "engine/FileLayer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// A real file beside the checkout (tests/support/RealFirmware.h); none
// where they are absent, and the test that wants it is skipped.
std::optional<QString> realFirmware(const char* relativePath) {
    const QString path = QStringLiteral(KVARNOL_REAL_FIRMWARE_DIR "/") + relativePath;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

const QString NotFoundMiddle = " se nepodařilo najít identifikační řetězec pro řídící jednotku ";
const QString EndingUpper = ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost "
                            "\"Neznýmý typ\" v rozbalovacím menu.";
const QString EndingLower = ". Pokud si nejste jisti typem řídící jednotky, zvolte možnost "
                            "\"Neznýmý typ\" v rozbalovacím menu  prvního souboru.";

// Records what a control showed each time it was drawn.
class PaintRecorder : public QObject {
public:
    QTextEdit* box;
    QStringList drawnTexts;

    explicit PaintRecorder(QTextEdit* watched) : box(watched) {
        box->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            drawnTexts.append(box->toPlainText());
        return false;
    }
};

// Calls `onPaint` each time a control is drawn.
class TextPaintRecorder : public QObject {
public:
    TextPaintRecorder(QWidget* watched, std::function<void()> onPaint)
        : onPaint_(std::move(onPaint)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            onPaint_();
        return false;
    }

private:
    std::function<void()> onPaint_;
};

// Records which widgets of a window are drawn while it records.
class DrawnWidgets : public QObject {
public:
    QSet<QWidget*> drawn;
    bool recording = false;

    explicit DrawnWidgets(QWidget* window) {
        window->installEventFilter(this);
        for (QWidget* widget : window->findChildren<QWidget*>())
            widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (recording && event->type() == QEvent::Paint)
            drawn.insert(static_cast<QWidget*>(watched));
        return false;
    }
};

// What the user drags: the addresses of files, or of anything else.
std::unique_ptr<QMimeData> draggedUrls(const QList<QUrl>& urls) {
    auto dragged = std::make_unique<QMimeData>();
    dragged->setUrls(urls);
    return dragged;
}

// Drags `dragged` onto `target` and drops it there, as the desktop does.
// Whether the drag was taken (the cursor shows a drop may follow).
bool dragAndDrop(QWidget* target, const QMimeData& dragged) {
    const QPointF middle = QRectF(target->rect()).center();
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(middle, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return true;
}

// The real files, noting the threads that open and read them.
class ThreadsThatRead : public kvarnol::FileSystem {
public:
    std::set<std::thread::id> readOn() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }

    std::unique_ptr<kvarnol::InputFile> openForReading(const std::string& path) override {
        note();
        return std::make_unique<NotedFile>(*this, real_.openForReading(path));
    }

private:
    class NotedFile : public kvarnol::InputFile {
    public:
        NotedFile(ThreadsThatRead& files, std::unique_ptr<kvarnol::InputFile> file)
            : files_(files), file_(std::move(file)) {}
        std::int64_t size() override { return file_->size(); }
        std::size_t readAt(std::int64_t offset, std::span<std::uint8_t> buffer) override {
            files_.note();
            return file_->readAt(offset, buffer);
        }
        void close() override { file_->close(); }

    private:
        ThreadsThatRead& files_;
        std::unique_ptr<kvarnol::InputFile> file_;
    };

    void note() {
        const std::lock_guard lock(mutex_);
        threads_.insert(std::this_thread::get_id());
    }

    kvarnol::SystemFileSystem real_;
    mutable std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

} // namespace

// The main window driven as the user drives it: by its controls' names,
// with the dialogs, the message boxes and the pause answered by a fake.
class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    FakeUserDialogs* dialogs = nullptr;
    ThreadsThatRead files;
    std::unique_ptr<MainWindow> mainWindow;
    AboutWindow* aboutWindow = nullptr; // the main window's
    std::unique_ptr<FakeUserDialogs> ownDialogs;

    template <typename Control> Control* control(const char* name) {
        return findControl<Control>(mainWindow.get(), name);
    }

    // A file of zero bytes with `texts` written at the given 0-based positions.
    QString makeFile(const QString& name, int size, const QList<QPair<int, QByteArray>>& texts) {
        QByteArray bytes(size, '\0');
        for (const auto& [position, text] : texts)
            bytes.replace(position, text.size(), text);
        return writeTestFile(folder, name, bytes);
    }

    // The user steps through the drop-down with the arrow key to `index`.
    // The model enables the panel's button for the choice.
    void chooseType(const char* dropDown, int index) {
        auto* box = control<QComboBox>(dropDown);
        stepDropDownTo(box, index);
        QCOMPARE(box->currentIndex(), index);
        QTRY_VERIFY(buttonOf(dropDown)->isEnabled());
    }

    QPushButton* buttonOf(const char* dropDown) {
        return control<QPushButton>(QByteArray(dropDown) == "ComboBox1" ? "Button5" : "Button4");
    }

    void waitForTheOperation() { QTRY_VERIFY_WITH_TIMEOUT(!mainWindow->busy(), 30'000); }

    // The boxes up on the screen: the modal windows shown.
    static int boxesUp() {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return static_cast<int>(std::ranges::count_if(windows, [](const QWidget* window) {
            return window->isVisible() && window->isModal();
        }));
    }

    // kvarnol ORIGINAL [TUNED], until both have been opened.
    MainWindow::OpenedFiles openFiles(const QString& original,
                                      const std::optional<QString>& tuned) {
        std::optional<MainWindow::OpenedFiles> opened;
        mainWindow->openFiles(original, tuned, [&](const auto& result) { opened = result; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(opened.has_value(), 30'000); }();
        waitForTheOperation();
        return opened.value_or(MainWindow::OpenedFiles{});
    }

    void switchToWorkScreen() {
        QTest::mouseClick(control<QPushButton>("Button6"), Qt::LeftButton);
    }

    void runScan(const char* button, const QString& path) {
        dialogs->answerWithFile(path);
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        waitForTheOperation();
    }

private slots:
    void init() {
        QVERIFY(folder.isValid());
        ownDialogs = std::make_unique<FakeUserDialogs>();
        dialogs = ownDialogs.get();
        // "hotovo" stays briefly: long enough to be drawn, not to slow the tests.
        mainWindow = std::make_unique<MainWindow>(
            *dialogs, files,
            kvarnol::WindowModel::Settings{.pauseAfterDone = std::chrono::milliseconds(30),
                                           .progressInterval = std::chrono::milliseconds(16)});
        aboutWindow = &findWindow<AboutWindow>("Form2");
        mainWindow->show();
        mainWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow.get()));
    }

    void cleanup() {
        aboutWindow = nullptr;
        mainWindow.reset();
    }

    void startScreenShowsPictureLinksAndButton() {
        for (const char* shown : {"Image1", "Label7", "Label8", "Button6"})
            QVERIFY2(control<QWidget>(shown)->isVisible(), shown);
        for (const char* hidden : {"GroupBox1", "GroupBox2", "Memo3"})
            QVERIFY2(!control<QWidget>(hidden)->isVisible(), hidden);
        QVERIFY(!control<QLabel>("Image1")->pixmap().isNull());
        QCOMPARE(control<QLabel>("Image1")->pixmap().size(), QSize(497, 313));
        QCOMPARE(control<QLabel>("Label7")->text(), QString("www.kvarnol.cz"));
        QCOMPARE(control<QPushButton>("Button6")->text(), QString("pokračovat >> "));
        QCOMPARE(mainWindow->windowTitle(), QString("Kvarnol - free - www.kvarnol.cz "));
        QCOMPARE(control<QAction>("Oprogramu1")->text(), QString("&O programu"));
        QVERIFY(!aboutWindow->isVisible());
    }

    void controlsSitWhereTheyWereLaidOut_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Image1") << "Image1" << QRect(8, 8, 497, 313);
        QTest::newRow("Button6") << "Button6" << QRect(216, 324, 89, 20);
        QTest::newRow("GroupBox1") << "GroupBox1" << QRect(8, 8, 497, 153);
        QTest::newRow("GroupBox2") << "GroupBox2" << QRect(8, 168, 497, 153);
        QTest::newRow("Memo3") << "Memo3" << QRect(8, 322, 497, 23);
        for (const char* panel : {"upper", "lower"}) {
            const bool upper = QByteArray(panel) == "upper";
            const auto row = [&](const char* role, const char* name, QRect geometry) {
                QTest::addRow("%s %s", panel, role) << QString(name) << geometry;
            };
            row("path", upper ? "Edit2" : "Edit1", QRect(4, 16, 488, 21));
            row("result", upper ? "Memo2" : "Memo1", QRect(4, 40, 369, 105));
            row("type caption", upper ? "Label5" : "Label6", QRect(376, 40, 89, 13));
            row("type", upper ? "ComboBox1" : "ComboBox2", QRect(375, 56, 118, 21));
            row("button", upper ? "Button5" : "Button4", QRect(384, 112, 97, 25));
        }
    }

    void controlsSitWhereTheyWereLaidOut() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QCOMPARE(control<QWidget>(name.toLatin1())->geometry(), geometry);
    }

    // The window is as it was laid out, and taller by the comparison strip
    // under the status line.
    void clientAreaIsTheOuterSizeLessTheFrameAndTheStrip() {
        QCOMPARE(MainWindow::DesignedClientSize, QSize(514, 358));
        const QRect strip = control<QWidget>("ComparisonStrip")->geometry();
        QCOMPARE(strip.left(), 8);
        QCOMPARE(strip.width(), 497);
        QVERIFY(strip.top() > 322 + 23);
        QCOMPARE(mainWindow->centralWidget()->size(),
                 MainWindow::DesignedClientSize + QSize(0, strip.bottom() - (322 + 23 - 1)));
    }

    void aSmallWindowScrollsAndNothingMoves() {
        switchToWorkScreen();
        auto* scrolling = qobject_cast<QScrollArea*>(mainWindow->centralWidget());
        QVERIFY(scrolling);
        mainWindow->resize(300, 200);
        QTRY_VERIFY(scrolling->horizontalScrollBar()->isVisible());
        QVERIFY(scrolling->verticalScrollBar()->isVisible());
        QCOMPARE(control<QWidget>("Button4")->geometry(), QRect(384, 112, 97, 25));
        QCOMPARE(control<QWidget>("Memo3")->geometry(), QRect(8, 322, 497, 23));
    }

    void enterOnTheStartScreenPressesTheButton() {
        QCOMPARE(QApplication::focusWidget(), control<QWidget>("Button6"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(control<QWidget>("GroupBox1")->isVisible());
    }

    // Then the strip's own controls, which come after the status line.
    void tabGoesThroughThePanelsThenTheStatusLine() {
        switchToWorkScreen();
        chooseType("ComboBox1", 0);
        chooseType("ComboBox2", 0);
        control<QWidget>("Memo2")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int step = 0; step < 11; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            while (focused && focused->objectName().isEmpty()) // the drop-down's own field
                focused = focused->parentWidget();
            visited.append(focused ? focused->objectName() : QString());
        }
        QCOMPARE(visited,
                 (QStringList{"Memo2", "Button5", "Edit2", "ComboBox1", "Memo1", "Button4", "Edit1",
                              "ComboBox2", "Memo3", "DefinitionButton", "ChangedMaps", "Memo2"}));
    }

    void switchShowsTheWorkScreenAndHidesTheAboutWindow() {
        control<QAction>("Oprogramu1")->trigger();
        QVERIFY(aboutWindow->isVisible());
        switchToWorkScreen();
        QVERIFY(!aboutWindow->isVisible());
        for (const char* shown : {"GroupBox1", "GroupBox2", "Memo3", "Memo2", "Memo1"})
            QVERIFY2(control<QWidget>(shown)->isVisible(), shown);
        for (const char* hidden : {"Image1", "Label7", "Label8", "Button6"})
            QVERIFY2(!control<QWidget>(hidden)->isVisible(), hidden);
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
        QCOMPARE(mainWindow->windowTitle(), QString("Kvarnol - free - www.kvarnol.cz "));
    }

    void aboutShowsTheAboutWindowOnBothScreens() {
        QVERIFY(aboutWindow->isWindow());
        QCOMPARE(aboutWindow->size(), QSize(426, 299));
        QTest::keyClick(mainWindow.get(), Qt::Key_O, Qt::AltModifier); // the access key
        QVERIFY(aboutWindow->isVisible());
        aboutWindow->hide();
        switchToWorkScreen();
        control<QAction>("Oprogramu1")->trigger();
        QVERIFY(aboutWindow->isVisible());
        // Choosing it again changes nothing: no new showing.
        int showings = 0;
        struct ShowCounter : QObject {
            int& count;
            explicit ShowCounter(int& c) : count(c) {}
            bool eventFilter(QObject*, QEvent* event) override {
                count += event->type() == QEvent::Show;
                return false;
            }
        } counter(showings);
        aboutWindow->installEventFilter(&counter);
        control<QAction>("Oprogramu1")->trigger();
        QCOMPARE(showings, 0);
        QVERIFY(aboutWindow->isVisible());
    }

    void closingTheMainWindowEndsTheProgramWhileTheAboutWindowIsShown() {
        control<QAction>("Oprogramu1")->trigger();
        bool programWentOn = false;
        // The guard ends with the test, and its timer with it.
        QObject guard;
        QTimer::singleShot(0, mainWindow.get(), [this] { mainWindow->close(); });
        QTimer::singleShot(5000, &guard, [&programWentOn] {
            programWentOn = true;
            QCoreApplication::quit();
        });
        QApplication::exec();
        QVERIFY(!programWentOn);
    }

    void linksOpenTheMakersAddresses() {
        UrlRecorder browser;
        QDesktopServices::setUrlHandler("http", &browser, "open");
        QTest::mouseClick(control<QLabel>("Label7"), Qt::LeftButton);
        QTest::mouseClick(control<QLabel>("Label8"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(browser.opened, (QList<QUrl>{QUrl("http://www.kvarnol.cz"),
                                              QUrl("http://www.kvarnol-servis.cz")}));
        QCOMPARE(control<QLabel>("Label8")->text(), QString("www.kvarnol-servis.cz"));
        QCOMPARE(control<QLabel>("Label7")->cursor().shape(), Qt::PointingHandCursor);
    }

    void buttonsStartDisabledAndEachDropDownEnablesItsOwn() {
        switchToWorkScreen();
        auto* upperButton = control<QPushButton>("Button5");
        auto* lowerButton = control<QPushButton>("Button4");
        QVERIFY(!upperButton->isEnabled());
        QVERIFY(!lowerButton->isEnabled());
        QCOMPARE(control<QComboBox>("ComboBox1")->count(), 5);
        QCOMPARE(control<QComboBox>("ComboBox1")->itemText(4), QString("Neznámý typ"));
        QCOMPARE(control<QComboBox>("ComboBox2")->count(), 4);
        for (const char* dropDown : {"ComboBox1", "ComboBox2"}) {
            QCOMPARE(control<QComboBox>(dropDown)->currentIndex(), -1);
            QCOMPARE(control<QComboBox>(dropDown)->currentText(), QString("Bosch EDCxxx"));
        }
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));

        QTest::keyClicks(control<QComboBox>("ComboBox2"), "x"); // no item: enables all the same
        QTRY_VERIFY(lowerButton->isEnabled());
        QVERIFY(!upperButton->isEnabled());
        chooseType("ComboBox1", 2);
        QVERIFY(upperButton->isEnabled());
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
        // What the upper panel now looks for: Siemens.
        runScan("Button5", makeFile("siemens.bin", 300, {{100, "SIM 5WK9"}}));
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("SIM 5WK9\r\n"));
    }

    void wholeScanInTheUpperPanel() {
        const QString path = makeFile("original.BIN", 200, {{50, "EDC17C46 0281012345"}});
        switchToWorkScreen();
        chooseType("ComboBox1", 0);
        PaintRecorder status(control<QTextEdit>("Memo3"));
        QString resultWhenDone;
        TextPaintRecorder whenDone(control<QTextEdit>("Memo3")->viewport(), [&] {
            if (control<QTextEdit>("Memo3")->toPlainText() == "hotovo")
                resultWhenDone = control<QTextEdit>("Memo2")->toPlainText();
        });
        runScan("Button5", path);

        // Each step drawn as it came: the line was there while "hotovo" showed.
        QCOMPARE(resultWhenDone, QString("EDC17C46 0281012345\n"));
        const QStringList steps = status.drawnTexts;
        QVERIFY(steps.indexOf("nalzen identifikační řetězec") < steps.indexOf("hotovo"));
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("EDC17C46 0281012345\r\n"));
        QCOMPARE(control<QLineEdit>("Edit2")->text(), path);
        QCOMPARE(control<QLabel>("Label1")->text(), QString("200 bajtů"));
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
        QCOMPARE(status.drawnTexts.last(), QString("připraven"));
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(control<QPushButton>("Button5")->isEnabled());
        QVERIFY(control<MemoBox>("Memo1")->text().isEmpty());
    }

    // A sparse file far larger than any firmware: its scan runs long enough
    // to act while it runs.
    QString makeHugeFile(const QString& name) {
        const QString path = makeFile(name, 0, {});
        QFile file(path);
        if (!file.resize(qint64{1} << 40)) // 1 TiB of holes
            qFatal("cannot make %s sparse", qPrintable(path));
        return path;
    }

    // While a file is read the window stays alive: it draws, and only the
    // operation's thread reads the file.
    void theWindowLivesWhileAFileIsRead() {
        const QString path = makeHugeFile("huge.bin");
        switchToWorkScreen();
        chooseType("ComboBox1", 1);
        DrawnWidgets drawing(mainWindow.get());
        QString statusWhenDrawn;
        QTimer::singleShot(100, mainWindow.get(), [&] {
            drawing.recording = true;
            mainWindow->update(); // as the window manager asks after uncovering it
            QTimer::singleShot(100, mainWindow.get(), [&] {
                statusWhenDrawn = control<QTextEdit>("Memo3")->toPlainText();
                mainWindow->close(); // and ends the scan, which would take minutes
            });
        });
        runScan("Button5", path);

        QVERIFY(drawing.drawn.contains(mainWindow.get()));
        QVERIFY2(statusWhenDrawn.startsWith("prohledávám soubor: "), qPrintable(statusWhenDrawn));
        QVERIFY(!files.readOn().empty());
        QVERIFY(!files.readOn().contains(std::this_thread::get_id()));
    }

    // A close request during a scan stops it at the next block it reads,
    // and the window closes then, without an error box.
    void closingTheWindowDuringAScanStopsItAndClosesTheWindow() {
        const QString path = makeHugeFile("huge.bin");
        switchToWorkScreen();
        chooseType("ComboBox2", 0);
        QTimer::singleShot(200, mainWindow.get(), [this] { mainWindow->close(); });
        QElapsedTimer scanning;
        scanning.start();
        runScan("Button4", path);

        QVERIFY(!mainWindow->isVisible());
        QVERIFY(scanning.elapsed() < 20'000); // a whole reading takes minutes
        QVERIFY(dialogs->boxes.isEmpty());
    }

    // kvarnol ORIGINAL [TUNED]: the original found as "Neznámý typ" finds
    // it, the tuned file as the same type; each dialog offers its file next.
    void filesGivenAtTheStartAreIdentifiedInBothPanels_data() {
        QTest::addColumn<bool>("withTuned");
        QTest::newRow("original alone") << false;
        QTest::newRow("original and tuned") << true;
    }

    void filesGivenAtTheStartAreIdentifiedInBothPanels() {
        QFETCH(bool, withTuned);
        const QString original = makeFile("original.bin", 300, {{100, "0261 ME7.5 1037"}});
        const QString tuned = makeFile("tuned.bin", 300, {{120, "0261 ME7.5 1038"}});
        const auto opened = openFiles(original, withTuned ? std::optional(tuned) : std::nullopt);
        QCOMPARE(opened.tunedScanned, withTuned);
        QVERIFY(!opened.originalError);

        QVERIFY(control<QWidget>("GroupBox1")->isVisible()); // the work screen
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("0261 ME7.5 1037\r\n"));
        QCOMPARE(control<QComboBox>("ComboBox1")->currentText(), QString("Bosch Motronic ME7.xx"));
        QCOMPARE(control<MemoBox>("Memo1")->text(),
                 withTuned ? QString("0261 ME7.5 1038\r\n") : QString());
        QCOMPARE(control<QComboBox>("ComboBox2")->currentIndex(), withTuned ? 1 : -1);
        QCOMPARE(control<QComboBox>("ComboBox2")->currentText(),
                 withTuned ? QString("Bosch Motronic ME7.xx") : QString("Bosch EDCxxx"));
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(control<QPushButton>("Button5")->isEnabled());
        dialogs->nextFile = std::nullopt;
        QTest::mouseClick(control<QPushButton>("Button5"), Qt::LeftButton);
        QCOMPARE(dialogs->fileRequests.last().fileName, withTuned ? tuned : original);
    }

    // An original that cannot be read leaves the tuned file unscanned:
    // kvarnol tells on standard error why, the error box's text.
    void aTunedFileIsNotScannedWhenTheOriginalCannotBeRead() {
        const QString tuned = makeFile("tuned.bin", 300, {{120, "0261 ME7.5 1038"}});
        const auto opened = openFiles(folder.path() + "/missing.bin", tuned);
        QVERIFY(!opened.tunedScanned);
        QCOMPARE(QString::fromStdString(opened.originalError.value_or("")),
                 QString("File not found."));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.first().kind, FakeUserDialogs::Box::Error);
        QVERIFY(control<MemoBox>("Memo1")->text().isEmpty());
        QVERIFY(control<QLineEdit>("Edit1")->text().isEmpty());
    }

    // Files of a unit that no type knows (a gearbox controller) are still
    // compared: the tuned file is scanned as the lower panel stands, each
    // panel tells that it found nothing, and the strip compares the files.
    void filesOfNoTypeAreStillCompared() {
        const QString original = makeFile("original.bin", 3000, {{100, "gearbox"}});
        const QString tuned = makeFile("tuned.bin", 3000, {{100, "gearbox"}, {2000, "x"}});
        const auto opened = openFiles(original, tuned);
        QVERIFY(opened.tunedScanned);
        QCOMPARE(dialogs->boxes.size(), 2);
        QCOMPARE(dialogs->boxes[0].text,
                 "V souboru " + original +
                     " se nepodařilo najít identifikační řetězec pro žádnou řídící jednotku.");
        QCOMPARE(dialogs->boxes[1].text,
                 "V souboru " + tuned + NotFoundMiddle + "Bosch EDCxxx" + EndingLower);
        QCOMPARE(control<QLabel>("Label4")->text(), QString("3000 bajtů"));
        QCOMPARE(readAloud("ByteDifferences"), QString("Rozdílné bajty: 1, úseky: 1"));
        QCOMPARE(
            readAloud("Verdict"),
            QString("Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny."));
    }

    // A file dropped anywhere on a panel whose button is enabled is scanned
    // there, as if it had been picked in the open dialog.
    void aDroppedFileIsScannedInItsPanel() {
        const QString path = makeFile("dropped.bin", 300, {{100, "SIM 5WK9"}});
        switchToWorkScreen();
        chooseType("ComboBox2", 2);
        const auto dragged = draggedUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dragAndDrop(control<QTextEdit>("Memo1")->viewport(), *dragged));
        waitForTheOperation();
        QCOMPARE(control<MemoBox>("Memo1")->text(), QString("SIM 5WK9\r\n"));
        QCOMPARE(control<QLineEdit>("Edit1")->text(), path);
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
        dialogs->nextFile = std::nullopt;
        QTest::mouseClick(control<QPushButton>("Button4"), Qt::LeftButton);
        QCOMPARE(dialogs->fileRequests.last().fileName, path);
    }

    void dropsThatAreRefusedChangeNothing_data() {
        QTest::addColumn<QString>("situation");
        for (const char* situation :
             {"start screen", "button disabled", "two files", "web address", "folder"})
            QTest::newRow(situation) << QString(situation);
    }

    void dropsThatAreRefusedChangeNothing() {
        QFETCH(QString, situation);
        const QString path = makeFile("dropped.bin", 300, {{100, "SIM 5WK9"}});
        QList<QUrl> urls{QUrl::fromLocalFile(path)};
        if (situation != "start screen")
            switchToWorkScreen();
        if (situation != "button disabled" && situation != "start screen")
            chooseType("ComboBox2", 2);
        if (situation == "two files")
            urls.append(QUrl::fromLocalFile(makeFile("second.bin", 300, {})));
        if (situation == "web address")
            urls = {QUrl("http://www.kvarnol.cz/firmware.bin")};
        if (situation == "folder")
            urls = {QUrl::fromLocalFile(folder.path())};

        QVERIFY(!dragAndDrop(control<QTextEdit>("Memo1")->viewport(), *draggedUrls(urls)));
        QVERIFY(control<MemoBox>("Memo1")->text().isEmpty());
        QVERIFY(control<QLineEdit>("Edit1")->text().isEmpty());
        QVERIFY(control<QLabel>("Label4")->text().isEmpty());
    }

    void wholeScanInTheLowerPanelFindsEveryMatch() {
        const QString path = makeFile("tuning.bin", 500, {{100, "SIMTEST1"}, {300, "SIMTEST2"}});
        switchToWorkScreen();
        chooseType("ComboBox2", 2); // Siemens goes on after a match
        runScan("Button4", path);
        QCOMPARE(control<MemoBox>("Memo1")->text(), QString("SIMTEST1\r\nSIMTEST2\r\n"));
        QCOMPARE(control<QLabel>("Label4")->text(), QString("500 bajtů"));
        QCOMPARE(control<QLineEdit>("Edit1")->text(), path);
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
    }

    void panelsLookAsLaidOut() {
        QCOMPARE(control<QLineEdit>("Edit2")->font().pixelSize(), 11);
        QCOMPARE(control<QLineEdit>("Edit1")->font().pixelSize(), 5);
        for (const char* result : {"Memo2", "Memo1"}) {
            QCOMPARE(control<QTextEdit>(result)->font().pixelSize(), 19);
            QCOMPARE(control<QTextEdit>(result)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
        QCOMPARE(control<QTextEdit>("Memo2")->palette().color(QPalette::Text), QColor(Qt::red));
        QCOMPARE(control<QTextEdit>("Memo1")->palette().color(QPalette::Text), QColor(Qt::blue));
        QCOMPARE(control<QTextEdit>("Memo3")->document()->defaultTextOption().alignment(),
                 Qt::AlignHCenter);
        // Every caption fits its control in the substitute font.
        const auto fits = [](QWidget* widget, const QString& text) {
            return widget->fontMetrics().horizontalAdvance(text) <= widget->width();
        };
        QVERIFY(fits(control<QLabel>("Label5"), "Typ řídící jednotky"));
        QCOMPARE(control<QLabel>("Label5")->width(), 89);
        QVERIFY(fits(control<QPushButton>("Button6"), "pokračovat >> "));
        QVERIFY(fits(control<QPushButton>("Button5"), "Otevřít / hledat"));
    }

    void notFoundMessage_data() {
        QTest::addColumn<QByteArray>("dropDown");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("ending");
        QTest::newRow("upper panel")
            << QByteArray("ComboBox1") << QByteArray("Button5") << EndingUpper;
        QTest::newRow("lower panel")
            << QByteArray("ComboBox2") << QByteArray("Button4") << EndingLower;
    }

    void notFoundMessage() {
        QFETCH(QByteArray, dropDown);
        QFETCH(QByteArray, button);
        QFETCH(QString, ending);
        const QString path = makeFile("empty.BIN", 3000, {});
        switchToWorkScreen();
        chooseType(dropDown, 1);
        PaintRecorder status(control<QTextEdit>("Memo3"));
        QString statusWhileShown;
        dialogs->whileShowing = [&] {
            if (statusWhileShown.isEmpty())
                statusWhileShown = status.drawnTexts.value(status.drawnTexts.size() - 1);
        };
        runScan(button, path);

        QCOMPARE(dialogs->boxes.size(), 1);
        const auto& box = dialogs->boxes.first();
        QCOMPARE(box.kind, FakeUserDialogs::Box::Message);
        QCOMPARE(box.caption, applicationTitle());
        QCOMPARE(box.text, "V souboru " + path + NotFoundMiddle + "Bosch Motronic ME7.xx" + ending);
        QCOMPARE(statusWhileShown, QString("chyba")); // drawn before the box came up
        QVERIFY(!control<QPushButton>(button)->isEnabled());
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
    }

    void missingFileShowsTheErrorBoxAndTheProgramGoesOn() {
        switchToWorkScreen();
        chooseType("ComboBox1", 0);
        runScan("Button5", folder.filePath("missing.BIN"));
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.first().kind, FakeUserDialogs::Box::Error);
        QCOMPARE(dialogs->boxes.first().caption, applicationTitle());
        QCOMPARE(dialogs->boxes.first().text, QString("File not found."));
        QVERIFY(!control<QPushButton>("Button5")->isEnabled());

        const QString path = makeFile("found.BIN", 200, {{50, "ME7.5"}});
        chooseType("ComboBox1", 1); // a new choice enables the button again
        runScan("Button5", path);
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("ME7.5\r\n"));
    }

    // An error box waits for the user as a message box does: the error of
    // the operation that comes next shows once the first box is closed,
    // never on top of it.
    void errorBoxesComeOneAtATime() {
        switchToWorkScreen();
        int mostBoxesUp = 0;
        dialogs->whileShowing = [&] { mostBoxesUp = std::max(mostBoxesUp, boxesUp()); };
        mainWindow->chooseDefinition(folder.filePath("missing.xdf"));
        mainWindow->chooseDefinition(folder.path());
        waitForTheOperation();
        QStringList texts;
        for (const auto& box : dialogs->boxes) {
            QCOMPARE(box.kind, FakeUserDialogs::Box::Error);
            texts << box.text;
        }
        QCOMPARE(texts, (QStringList{"File not found.", "File access denied."}));
        QCOMPARE(mostBoxesUp, 1);
        QCOMPARE(boxesUp(), 0);
    }

    void unknownTypeRetryShowsEachTypeTriedAndStopsAtTheOneFound() {
        const QString path = makeFile("siemens.BIN", 300, {{100, "5WK9 SIM266"}});
        switchToWorkScreen();
        chooseType("ComboBox1", 4);
        auto* dropDown = control<QComboBox>("ComboBox1");
        QStringList drawn;
        TextPaintRecorder recorder(dropDown, [&] { drawn.append(dropDown->currentText()); });
        runScan("Button5", path);

        QCOMPARE(drawn.filter("Magnetti Marelli").isEmpty(), false);
        QCOMPARE(drawn.last(), QString("Siemens"));
        QCOMPARE(dropDown->currentIndex(), 2);
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("5WK9 SIM266\r\n"));
        QVERIFY(dialogs->boxes.isEmpty());
        QVERIFY(control<QPushButton>("Button5")->isEnabled());

        // The mode stays on: the next file is tried from Siemens up.
        runScan("Button5", makeFile("edc.BIN", 300, {{100, "EDC16C8"}}));
        QCOMPARE(dropDown->currentIndex(), 0);
        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("EDC16C8\r\n"));
    }

    void unknownTypeRetryEndsWithAnEmptyDropDownWhenNoTypeYields() {
        const QString path = makeFile("unknown.BIN", 3000, {});
        switchToWorkScreen();
        chooseType("ComboBox1", 4);
        bool buttonEnabledWhileShown = true;
        dialogs->whileShowing = [&] {
            buttonEnabledWhileShown = control<QPushButton>("Button5")->isEnabled();
        };
        runScan("Button5", path);

        auto* dropDown = control<QComboBox>("ComboBox1");
        QCOMPARE(dropDown->currentIndex(), -1);
        QCOMPARE(dropDown->currentText(), QString());
        QCOMPARE(dialogs->boxes.size(), 1);
        QCOMPARE(dialogs->boxes.first().kind, FakeUserDialogs::Box::Message);
        QCOMPARE(dialogs->boxes.first().text,
                 "V souboru " + path +
                     " se nepodařilo najít identifikační řetězec pro žádnou řídící jednotku.");
        QVERIFY(!buttonEnabledWhileShown); // no change event ran during the retry

        // No not-found report was made: a match then says "analyzuji data".
        chooseType("ComboBox2", 1);
        PaintRecorder status(control<QTextEdit>("Memo3"));
        runScan("Button4", makeFile("me7.BIN", 300, {{100, "ME7.5"}}));
        QVERIFY(status.drawnTexts.contains("analyzuji data"));
    }

    void theRetryShowsTheTypeItReachedFromItsFirstLetter() {
        const QString path = makeFile("motronic.BIN", 300, {{100, "0261 1037ME7.5"}});
        switchToWorkScreen();
        chooseType("ComboBox1", 4);
        auto* dropDown = control<QComboBox>("ComboBox1");
        runScan("Button5", path);

        QCOMPARE(dropDown->currentText(), QString("Bosch Motronic ME7.xx"));
        QVERIFY(dropDown->lineEdit()->fontMetrics().horizontalAdvance(dropDown->currentText()) >
                dropDown->lineEdit()->width()); // it could show its end instead
        QCOMPARE(firstShownCharacter(dropDown), 0);
    }

    void aPickedTypeShowsFromItsFirstLetterWhenTheFocusLeaves_data() {
        QTest::addColumn<QByteArray>("dropDown");
        QTest::newRow("upper") << QByteArray("ComboBox1");
        QTest::newRow("lower") << QByteArray("ComboBox2");
    }

    void aPickedTypeShowsFromItsFirstLetterWhenTheFocusLeaves() {
        QFETCH(QByteArray, dropDown);
        switchToWorkScreen();
        auto* box = control<QComboBox>(dropDown);
        box->setFocus();
        QVERIFY(box->hasFocus());
        chooseType(dropDown, 1);
        // Picked: highlighted whole, from its first letter.
        QCOMPARE(box->lineEdit()->selectedText(), QString("Bosch Motronic ME7.xx"));
        QCOMPARE(firstShownCharacter(box), 0);

        QTest::keyClick(box, Qt::Key_End); // the user moves the caret to the end
        QVERIFY(firstShownCharacter(box) > 0);
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
        QCOMPARE(firstShownCharacter(box), 0);
        QCOMPARE(box->currentText(), QString("Bosch Motronic ME7.xx"));
        QCOMPARE(box->currentIndex(), 1);
    }

    void sharedOpenDialogOffersTheOtherPanelsFile() {
        const QString path = makeFile("original.BIN", 200, {{50, "EDC17"}});
        switchToWorkScreen();
        chooseType("ComboBox1", 0);
        chooseType("ComboBox2", 0);
        runScan("Button5", path);
        dialogs->nextFile = std::nullopt;
        QTest::mouseClick(control<QPushButton>("Button4"), Qt::LeftButton);
        QCOMPARE(dialogs->fileRequests.last().fileName, path);
        QVERIFY(control<QLineEdit>("Edit1")->text().isEmpty()); // a cancel changes nothing
    }

    // No input is handled while an operation runs. What comes while its
    // message box is up is dropped, as the box's modality drops it; what
    // comes at any other time is handled once the operation has ended.
    void noInputIsHandledWhileAnOperationRuns() {
        const QString path = makeFile("empty.BIN", 100, {});
        switchToWorkScreen();
        chooseType("ComboBox1", 0);
        chooseType("ComboBox2", 0);
        // The not-found message.
        dialogs->whileShowing = [&] {
            QTest::mouseClick(control<QPushButton>("Button4"), Qt::LeftButton);
        };
        // While "hotovo" stays, after the message.
        bool aboutAsked = false;
        bool aboutShownAtOnce = false;
        connect(control<QTextEdit>("Memo3"), &QTextEdit::textChanged, mainWindow.get(), [&] {
            if (aboutAsked || control<QTextEdit>("Memo3")->toPlainText() != "hotovo")
                return;
            aboutAsked = true;
            QTest::keyClick(mainWindow.get(), Qt::Key_O, Qt::AltModifier);
            aboutShownAtOnce = aboutWindow->isVisible();
        });
        dialogs->answerWithFile(path);
        QTest::mouseClick(control<QPushButton>("Button5"), Qt::LeftButton);
        QTRY_VERIFY(aboutAsked);
        QVERIFY(!aboutShownAtOnce);

        QTRY_VERIFY(aboutWindow->isVisible());
        QVERIFY(!mainWindow->busy());
        QCOMPARE(dialogs->fileRequests.size(), 1);
    }

    // Where the two result boxes differ, marked when an operation ends.

private:
    // The marks of a result box: each marked stretch of its text, and a
    // whole line marked as "line: TEXT".
    QStringList marksIn(const char* box) {
        QStringList marks;
        for (const auto& mark : control<QTextEdit>(box)->extraSelections()) {
            const QString text = mark.cursor.selectedText().remove(QChar::ParagraphSeparator);
            marks.append(mark.format.boolProperty(QTextFormat::FullWidthSelection) ? "line: " + text
                                                                                   : text);
        }
        return marks;
    }

private slots:
    void differencesBetweenTheIdentificationsAreMarkedInBothBoxes_data() {
        QTest::addColumn<QList<QByteArray>>("original");
        QTest::addColumn<QList<QByteArray>>("tuned");
        QTest::addColumn<QStringList>("upperMarks");
        QTest::addColumn<QStringList>("lowerMarks");
        const QByteArray id = "0261 ME7.5 1037368072";
        QTest::newRow("equal") << QList{id} << QList{id} << QStringList() << QStringList();
        QTest::newRow("one digit") << QList{id} << QList<QByteArray>{"0261 ME7.5 1037368073"}
                                   << QStringList{"2"} << QStringList{"3"};
        QTest::newRow("two digits apart") << QList{id} << QList<QByteArray>{"0261 ME7.5 1037368173"}
                                          << QStringList{"0", "2"} << QStringList{"1", "3"};
        QTest::newRow("a longer line") << QList<QByteArray>{"0261 ME7.5 1037"} << QList{id}
                                       << QStringList() << QStringList{"368072"};
        // The rest of a line follows a character more or less in a field.
        QTest::newRow("a character more in a field")
            << QList<QByteArray>{"4013.00 ME7.5 1037"} << QList<QByteArray>{"40133.00 ME7.5 1037"}
            << QStringList() << QStringList{"3"};
        QTest::newRow("a character less and one changed")
            << QList<QByteArray>{"40133.00 ME7.5 1037"} << QList<QByteArray>{"4013.00 ME7.5 1038"}
            << QStringList{"3", "7"} << QStringList{"8"};
        QTest::newRow("a line only in the tuned file")
            << QList{id} << QList<QByteArray>{id, "0261 ME7.5 2000"} << QStringList()
            << QStringList{"line: 0261 ME7.5 2000"};
        QTest::newRow("a line only in the original")
            << QList<QByteArray>{id, "0261 ME7.5 2000"} << QList{id}
            << QStringList{"line: 0261 ME7.5 2000"} << QStringList();
        QTest::newRow("the tuned file yields nothing")
            << QList{id} << QList<QByteArray>() << QStringList() << QStringList();
    }

    void differencesBetweenTheIdentificationsAreMarkedInBothBoxes() {
        QFETCH(QList<QByteArray>, original);
        QFETCH(QList<QByteArray>, tuned);
        QFETCH(QStringList, upperMarks);
        QFETCH(QStringList, lowerMarks);
        const auto fileOf = [this](const QString& name, const QList<QByteArray>& ids) {
            QList<QPair<int, QByteArray>> texts;
            for (int line = 0; line < ids.size(); ++line)
                texts.append({100 + 100 * line, ids[line]});
            return makeFile(name, 400, texts);
        };
        const auto textOf = [](const QList<QByteArray>& ids) {
            QString text;
            for (const QByteArray& id : ids)
                text += QString::fromLatin1(id) + "\r\n";
            return text;
        };
        QVERIFY(
            openFiles(fileOf("original.bin", original), fileOf("tuned.bin", tuned)).tunedScanned);

        QCOMPARE(marksIn("Memo2"), upperMarks);
        QCOMPARE(marksIn("Memo1"), lowerMarks);
        // Formatting only: the texts and their colours are as they were.
        QCOMPARE(control<MemoBox>("Memo2")->text(), textOf(original));
        QCOMPARE(control<MemoBox>("Memo1")->text(), textOf(tuned));
        QCOMPARE(control<QTextEdit>("Memo3")->toPlainText(), QString("připraven"));
        for (const char* box : {"Memo2", "Memo1"})
            for (const auto& mark : control<QTextEdit>(box)->extraSelections()) {
                QVERIFY(mark.format.hasProperty(QTextFormat::BackgroundBrush));
                QVERIFY(!mark.format.hasProperty(QTextFormat::ForegroundBrush));
            }
    }

    // The marks go from both boxes as either panel's scan starts, and the
    // next operation's end marks what the scans found. A box the user typed
    // into keeps the user's text and carries no marks: its text is not
    // what was compared.
    void differenceMarksGoWhenAScanStartsAndFollowWhatWasScanned() {
        const QString original = makeFile("original.bin", 300, {{100, "0261 ME7.5 1037368072"}});
        const QString tuned = makeFile("tuned.bin", 300, {{100, "0261 ME7.5 1037368073"}});
        const QString other = makeFile("other.bin", 300, {{100, "0261 ME7.5 1037368172"}});
        QVERIFY(openFiles(original, tuned).tunedScanned);
        QCOMPARE(marksIn("Memo2"), QStringList{"2"});
        const QString typed = "0261 ME7.5 1037368172\n";
        control<QTextEdit>("Memo1")->setPlainText(typed);
        QTRY_COMPARE(marksIn("Memo2"), QStringList());

        QStringList marksWhenDone{"not drawn"};
        TextPaintRecorder whenDone(control<QTextEdit>("Memo3")->viewport(), [&] {
            if (control<QTextEdit>("Memo3")->toPlainText() == "hotovo")
                marksWhenDone = marksIn("Memo2") + marksIn("Memo1");
        });
        runScan("Button5", other);

        QCOMPARE(marksWhenDone, QStringList());
        QCOMPARE(marksIn("Memo2"), (QStringList{"1", "2"})); // "…172" against "…073"
        QCOMPARE(marksIn("Memo1"), QStringList());
        QCOMPARE(control<QTextEdit>("Memo1")->toPlainText(), typed);
    }

private:
    // The red of what warns, the amber of what is not known, the green of
    // agreement.
    static inline const QColor Warning{0xC0, 0x00, 0x00};
    static inline const QColor Caution{0x9E, 0x5A, 0x00};
    static inline const QColor Agreement{0x00, 0x80, 0x00};

    // Whether some pixel of the control as drawn has the colour, as the
    // cores of the strokes of text drawn in it have (their edges are
    // blended with the background).
    static bool drawnIn(QWidget* control, const QColor& colour) {
        const QImage drawn = control->grab().toImage();
        const auto near = [](int a, int b) { return std::abs(a - b) <= 16; };
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) &&
                    near(pixel.blue(), colour.blue()))
                    return true;
            }
        return false;
    }

    // What a row of the comparison strip reads as, to a screen reader too.
    QString readAloud(const char* row) {
        return QAccessible::queryAccessibleInterface(control<QLabel>(row))->text(QAccessible::Name);
    }

    // The numbers a row marks as differing.
    QStringList markedNumbersIn(const char* row) {
        static const QRegularExpression marked("background-color:#ffe94d;\">([^<]*)<");
        QStringList numbers;
        for (const auto& match : marked.globalMatch(control<QLabel>(row)->text()))
            numbers.append(match.captured(1));
        return numbers;
    }

    QString fileWithNumbers(const QString& name, const QByteArray& software,
                            const QByteArray& identification = "40/1/ME7.5/5/4013.00//24/D02/") {
        return makeFile(name, 600,
                        {{100, "Z," + identification + "210201//"},
                         {300, "0261207436" + software},
                         {400, "06A906032HJ 1.8L R4/5VT         0002"}});
    }

    QString me7ImageFile(const QString& name, bool broken) {
        std::vector<std::uint8_t> image = me7test::buildMe7Image();
        if (broken)
            image[0x40001] ^= 0x01;
        return writeTestFile(folder, name,
                             QByteArray(reinterpret_cast<const char*>(image.data()),
                                        static_cast<qsizetype>(image.size())));
    }

private slots:
    void theStripShowsTheNumbersOfBothFilesAndMarksThoseThatDiffer() {
        QVERIFY(openFiles(fileWithNumbers("original.bin", "1037362287"),
                          fileWithNumbers("tuned.bin", "1037362395"))
                    .tunedScanned);
        QCOMPARE(readAloud("UpperNumbers"), QString("Soubor 1:  HW 0261207436   SW 1037362287   "
                                                    "díl 06A906032HJ   1.8L R4/5VT   verze 0002"));
        QCOMPARE(readAloud("LowerNumbers"), QString("Soubor 2:  HW 0261207436   SW 1037362395   "
                                                    "díl 06A906032HJ   1.8L R4/5VT   verze 0002"));
        QCOMPARE(markedNumbersIn("UpperNumbers"), QStringList{"1037362287"});
        QCOMPARE(markedNumbersIn("LowerNumbers"), QStringList{"1037362395"});

        // A new scan of the lower panel empties its row and takes the marks
        // away (seen while its not-found message is up). A file without
        // numbers says so, and every number of the other file differs.
        QStringList whileTheMessageIsUp;
        dialogs->whileShowing = [&] {
            if (!whileTheMessageIsUp.isEmpty())
                return;
            whileTheMessageIsUp = {readAloud("LowerNumbers")};
            whileTheMessageIsUp += markedNumbersIn("UpperNumbers");
        };
        runScan("Button4", makeFile("plain.bin", 300, {{100, "no marker here"}}));
        QCOMPARE(whileTheMessageIsUp, QStringList{""});
        QCOMPARE(readAloud("LowerNumbers"), QString("Soubor 2:  čísla nenalezena"));
        QCOMPARE(markedNumbersIn("UpperNumbers"),
                 (QStringList{"0261207436", "1037362287", "06A906032HJ", "1.8L R4/5VT", "0002"}));
    }

    // Once both panels hold a scanned file, the strip says in words whether
    // they agree, and briefly what differs. These files' checksums nothing
    // checks: files that agree are no agreement, in amber, and files that
    // differ stay red.
    void theVerdictSaysWhetherTheFilesAgree_data() {
        QTest::addColumn<QByteArray>("software");
        QTest::addColumn<QByteArray>("identification");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QColor>("colour");
        const QByteArray same = "40/1/ME7.5/5/4013.00//24/D02/";
        QTest::newRow("equal")
            << QByteArray("1037362287") << same
            << QString("Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny.")
            << Caution;
        QTest::newRow("identification")
            << QByteArray("1037362287") << QByteArray("40/1/ME7.5/5/40133.00//24/D02/")
            << QString("Identifikace se liší: identifikace; kontrolní součty souboru 2 nebyly "
                       "ověřeny.")
            << Warning;
        QTest::newRow("software number")
            << QByteArray("1037362395") << same
            << QString("Identifikace se liší: SW; kontrolní součty souboru 2 nebyly ověřeny.")
            << Warning;
    }

    void theVerdictSaysWhetherTheFilesAgree() {
        QFETCH(QByteArray, software);
        QFETCH(QByteArray, identification);
        QFETCH(QString, verdict);
        QFETCH(QColor, colour);
        const QString original = fileWithNumbers("original.bin", "1037362287");
        QVERIFY(!openFiles(original, std::nullopt).originalError);
        QCOMPARE(readAloud("Verdict"), QString()); // one panel is empty
        chooseType("ComboBox2", 1);
        runScan("Button4", fileWithNumbers("tuned.bin", software, identification));
        QCOMPARE(readAloud("Verdict"), verdict);
        QVERIFY(drawnIn(control<QLabel>("Verdict"), colour));
        for (const QColor& other : {Warning, Caution, Agreement})
            QVERIFY(other == colour || !drawnIn(control<QLabel>("Verdict"), other));
    }

    // Typing into a result box takes its comparison's marks and the verdict
    // away; the next operation's end brings them back.
    void typingIntoAResultBoxLeavesNoStaleMarks() {
        const QString tuned =
            fileWithNumbers("tuned.bin", "1037362287", "40/1/ME7.5/5/40133.00//24/D02/");
        QVERIFY(openFiles(fileWithNumbers("original.bin", "1037362287"), tuned).tunedScanned);
        QCOMPARE(marksIn("Memo1"), QStringList{"3"}); // the one character more
        QVERIFY(!readAloud("Verdict").isEmpty());

        QTest::keyClicks(control<QTextEdit>("Memo2"), "x");
        QTRY_COMPARE(readAloud("Verdict"), QString());
        QCOMPARE(marksIn("Memo2"), QStringList());
        QCOMPARE(marksIn("Memo1"), QStringList());

        runScan("Button4", tuned);
        QVERIFY(!marksIn("Memo1").isEmpty());
        QCOMPARE(marksIn("Memo2"), QStringList()); // it holds what the user typed
        QVERIFY(control<MemoBox>("Memo2")->text().contains("x"));
        QCOMPARE(readAloud("Verdict"),
                 QString("Identifikace se liší: identifikace; kontrolní součty souboru 2 nebyly "
                         "ověřeny."));
    }

    // Each file's checksums in words; a tuned file whose checksums fail
    // does not agree with its original, though their identifications do,
    // and only one whose checksums all hold agrees in green.
    void theStripTellsEachFilesChecksums() {
        const QString good = me7ImageFile("good.bin", false);
        const QString bad = me7ImageFile("bad.bin", true);
        QVERIFY(openFiles(good, bad).tunedScanned);
        QVERIFY2(readAloud("UpperChecksums").startsWith("Kontrolní součty: v pořádku ("),
                 qPrintable(readAloud("UpperChecksums")));
        QVERIFY2(readAloud("LowerChecksums").startsWith("Kontrolní součty: 3 z "),
                 qPrintable(readAloud("LowerChecksums")));
        QVERIFY(drawnIn(control<QLabel>("LowerChecksums"), Warning));
        QVERIFY(!drawnIn(control<QLabel>("UpperChecksums"), Warning));
        QCOMPARE(readAloud("Verdict"),
                 QString("Identifikace se shodují, ale kontrolní součty souboru 2 jsou chybné."));
        QVERIFY(drawnIn(control<QLabel>("Verdict"), Warning));

        runScan("Button4", good);
        QCOMPARE(readAloud("LowerChecksums"), readAloud("UpperChecksums"));
        QVERIFY(!drawnIn(control<QLabel>("LowerChecksums"), Warning));
        QCOMPARE(readAloud("Verdict"), QString("Identifikace se shodují."));
        QVERIFY(drawnIn(control<QLabel>("Verdict"), Agreement));

        runScan("Button4", makeFile("plain.bin", 300, {{100, "0261 ME7.5 1037"}}));
        QCOMPARE(readAloud("LowerChecksums"), QString("Kontrolní součty: nekontrolováno"));
    }

    // Two real gearbox images, the tuned one's checksum left uncorrected,
    // that no type identifies and whose checksums nothing checks: their
    // identifications agree, but the verdict is amber, never green.
    void theVerdictOfFilesWhoseChecksumsNothingChecksIsNoAgreement() {
        const auto original = realFirmware("gearbox/GS20-base.bin");
        const auto tuned = realFirmware("gearbox/GS20-mod2.bin");
        if (!original || !tuned)
            QSKIP("no real firmware beside the checkout");
        QVERIFY(openFiles(*original, *tuned).tunedScanned);
        for (const char* row : {"UpperChecksums", "LowerChecksums"}) {
            QCOMPARE(readAloud(row), QString("Kontrolní součty: nekontrolováno"));
            QVERIFY(!drawnIn(control<QLabel>(row), Caution));
        }
        QCOMPARE(
            readAloud("Verdict"),
            QString("Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny."));
        QVERIFY(drawnIn(control<QLabel>("Verdict"), Caution));
        QVERIFY(!drawnIn(control<QLabel>("Verdict"), Agreement));
    }

    // A check that found no fault but missed a structure, as the model
    // tells it (the engine's check gives it for images with a gap): the
    // file's checksums and the verdict in amber.
    void anIncompleteCheckIsDrawnInAmber() {
        ComparisonStrip strip(nullptr, {Qt::red, Qt::blue, Qt::yellow});
        strip.resize(800, strip.height());
        kvarnol::StripView view;
        for (std::size_t file = 0; file < 2; ++file) {
            kvarnol::StripFileRows& rows = view.files[file];
            rows.shown = true;
            rows.caption = file == 0 ? "Soubor 1:" : "Soubor 2:";
            rows.numbersNote = "čísla nenalezena";
            rows.checksumsCaption = "Kontrolní součty: ";
            rows.checksumsState = "v pořádku (71)";
        }
        view.files[1].checksumsState = "v pořádku (36), nenalezeno: hlavní data";
        view.files[1].checksumsTone = kvarnol::Tone::Caution;
        view.verdictText =
            "Identifikace se shodují, ale kontrolní součty souboru 2 nebyly ověřeny všechny.";
        view.verdictTone = kvarnol::Tone::Caution;
        strip.draw(view);
        strip.show();

        const auto row = [&](const char* name) { return findControl<QLabel>(&strip, name); };
        QCOMPARE(
            QAccessible::queryAccessibleInterface(row("LowerChecksums"))->text(QAccessible::Name),
            QString("Kontrolní součty: v pořádku (36), nenalezeno: hlavní data"));
        QVERIFY(drawnIn(row("LowerChecksums"), Caution));
        QVERIFY(!drawnIn(row("UpperChecksums"), Caution));
        QVERIFY(drawnIn(row("Verdict"), Caution));
        QVERIFY(!drawnIn(row("Verdict"), Agreement));
    }

    // Once both panels hold a scanned file, the strip counts the bytes that
    // differ and draws where: a few changes in one area, marked at their
    // places, at least a pixel each.
    void theStripCountsAndDrawsTheDifferingBytes() {
        const QString original = makeFile("original.bin", 10000, {{100, "0261 ME7.5 1037"}});
        QVERIFY(!openFiles(original, std::nullopt).originalError);
        QCOMPARE(readAloud("ByteDifferences"), QString()); // one panel is empty
        QVERIFY(!control<DifferenceMap>("DifferenceMap")->isVisible());

        chooseType("ComboBox2", 1);
        runScan("Button4", makeFile("tuned.bin", 10000,
                                    {{100, "0261 ME7.5 1037"}, {5000, "ab"}, {9999, "c"}}));
        QCOMPARE(readAloud("ByteDifferences"), QString("Rozdílné bajty: 3, úseky: 2"));
        auto* map = control<DifferenceMap>("DifferenceMap");
        QVERIFY(map->isVisible());
        const int pixels = map->width() - 2;
        QCOMPARE(map->marks(),
                 (QList<QPair<int, int>>{{5000 * pixels / 10000, 5000 * pixels / 10000},
                                         {pixels - 1, pixels - 1}}));

        // Files of different size say so; a new scan clears and redraws.
        runScan("Button4", makeFile("longer.bin", 10500, {{100, "0261 ME7.5 1037"}}));
        QCOMPARE(readAloud("ByteDifferences"),
                 QString("Rozdílné bajty: 500, úseky: 1 (velikosti 10000 a 10500 B)"));
        QCOMPARE(map->marks().size(), 1);

        // More ranges than are kept: the bar past the last one is hatched.
        QByteArray everyOther(20000, '\0');
        for (int at = 0; at < everyOther.size(); at += 2)
            everyOther[at] = 'x';
        runScan("Button4", writeTestFile(folder, "scattered.bin", everyOther));
        QCOMPARE(readAloud("ByteDifferences"),
                 QString("Rozdílné bajty: 15007, úseky: 4994 (vyznačeno prvních 4096) (velikosti "
                         "10000 a 20000 B)"));
        QVERIFY(map->hatchedFrom().has_value());
    }

    // Map definitions: which maps the tuned file changed.

private:
    // Two items: a 2 x 2 table of bytes at 0x10 in °C (half the byte) and a
    // constant at 0x20.
    QString definitionFile(const QString& name) {
        return writeTestFile(
            folder, name,
            R"(<XDFFORMAT version="1.60"><XDFHEADER><deftitle>Test</deftitle></XDFHEADER>
<XDFTABLE uniqueid="0x1"><title>Teplota</title>
<XDFAXIS id="x"><indexcount>2</indexcount><LABEL index="0" value="1000" /><LABEL index="1" value="2000" /></XDFAXIS>
<XDFAXIS id="y"><indexcount>2</indexcount><LABEL index="0" value="10" /><LABEL index="1" value="20" /></XDFAXIS>
<XDFAXIS id="z"><EMBEDDEDDATA mmedaddress="0x10" mmedelementsizebits="8" mmedrowcount="2" mmedcolcount="2" /><units>°C</units><decimalpl>1</decimalpl><MATH equation="X*0.5"><VAR id="X" /></MATH></XDFAXIS>
</XDFTABLE>
<XDFCONSTANT uniqueid="0x2"><title>Limit</title><EMBEDDEDDATA mmedaddress="0x20" mmedelementsizebits="8" /><MATH equation="X"><VAR id="X" /></MATH></XDFCONSTANT>
</XDFFORMAT>
)");
    }

    // An original and a tuned file whose table rose in one cell and fell in another.
    void compareTwoFilesWithMaps() {
        const QByteArray cells("\x02\x04\x06\x08");
        const QByteArray tunedCells("\x02\x08\x04\x08");
        QByteArray original(64, '\x01');
        original.replace(0x10, 4, cells);
        QByteArray tuned = original;
        tuned.replace(0x10, 4, tunedCells);
        QVERIFY(openFiles(writeTestFile(folder, "original.bin", original),
                          writeTestFile(folder, "tuned.bin", tuned))
                    .tunedScanned);
    }

private slots:
    // "Definice map…" asks for a definition in the dialog, which offers
    // the one chosen last; the strip lists the changed maps.
    void theDefinitionButtonNamesTheChangedMaps() {
        compareTwoFilesWithMaps();
        const QString definition = definitionFile("test.xdf");
        dialogs->answerWithFile(definition, OpenDialog::definitionFilters().first());
        QTest::mouseClick(control<QPushButton>("DefinitionButton"), Qt::LeftButton);
        waitForTheOperation();

        QCOMPARE(dialogs->fileRequests.last().nameFilters, OpenDialog::definitionFilters());
        QCOMPARE(control<QLabel>("MapsSummary")->text(), QString("Změněné mapy (test.xdf): 1 z 2"));
        auto* list = control<QTreeWidget>("ChangedMaps");
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("Teplota"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("2 z 4"));
        QCOMPARE(list->topLevelItem(0)->text(2), QString("2,0 → 4,0 °C"));

        dialogs->nextFile = std::nullopt;
        QTest::mouseClick(control<QPushButton>("DefinitionButton"), Qt::LeftButton);
        QCOMPARE(dialogs->fileRequests.last().fileName, definition);
    }

    // A definition dropped anywhere on the window is chosen, also on a
    // panel, which takes firmware files only.
    void aDroppedDefinitionIsChosen() {
        compareTwoFilesWithMaps();
        const auto dragged = draggedUrls({QUrl::fromLocalFile(definitionFile("dropped.XDF"))});
        QVERIFY(dragAndDrop(control<QTextEdit>("Memo1")->viewport(), *dragged));
        waitForTheOperation();
        QCOMPARE(control<QLabel>("MapsSummary")->text(),
                 QString("Změněné mapy (dropped.XDF): 1 z 2"));
        QVERIFY(control<QLineEdit>("Edit1")->text().endsWith("tuned.bin")); // not scanned there
    }

    // An enlarged window gives its room to the strip's list of changed
    // maps; the panels and the status line keep their places and sizes.
    void anEnlargedWindowGivesItsRoomToTheListOfChangedMaps() {
        compareTwoFilesWithMaps();
        auto* list = control<QTreeWidget>("ChangedMaps");
        const QRect panel = control<QWidget>("GroupBox2")->geometry();
        const QRect statusLine = control<QWidget>("Memo3")->geometry();
        const QSize listBefore = list->size();
        mainWindow->resize(mainWindow->width() + 200, mainWindow->height() + 300);
        QTRY_VERIFY(list->height() >= listBefore.height() + 250);
        QVERIFY(list->width() >= listBefore.width() + 150);
        QCOMPARE(control<QWidget>("GroupBox2")->geometry(), panel);
        QCOMPARE(control<QWidget>("Memo3")->geometry(), statusLine);
        mainWindow->resize(mainWindow->width() - 200, mainWindow->height() - 300);
        QTRY_COMPARE(list->size(), listBefore);
    }

    // Without a definition a changed region opens as a grid of its bytes,
    // in the layout read off them, which the user may change.
    void aChangedRegionOpensAsAGridWhoseLayoutTheUserSets() {
        compareTwoFilesWithMaps();
        auto* list = control<QTreeWidget>("ChangedMaps");
        QTRY_VERIFY(list->topLevelItemCount() >= 1);
        QVERIFY(list->topLevelItem(0)->text(0).startsWith("Úsek 0x000011"));
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);

        auto& window = findWindow<MapWindow>("MapWindow");
        QTRY_VERIFY(window.isVisible());
        auto* grid = findControl<QTableWidget>(&window, "MapGrid");
        auto* columns = findControl<QSpinBox>(&window, "RegionColumns");
        QVERIFY(columns->isVisibleTo(&window));
        columns->setValue(1);
        QTRY_COMPARE(grid->columnCount(), 2); // the rows' offsets and one cell
        QCOMPARE(grid->rowCount(), 2);        // the two changed bytes
        QCOMPARE(grid->item(1, 0)->text(), QString("0x000012"));
    }

    // A changed map opens in its window: the tuned values, the original's
    // under those that differ, warm where higher, cool where lower, white
    // where equal; a screen reader reads both values.
    void aChosenMapOpensInItsWindow() {
        compareTwoFilesWithMaps();
        mainWindow->chooseDefinition(definitionFile("test.xdf"));
        waitForTheOperation();
        auto* list = control<QTreeWidget>("ChangedMaps");
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);

        auto& window = findWindow<MapWindow>("MapWindow");
        QTRY_VERIFY(window.isVisible());
        auto* grid = findControl<QTableWidget>(&window, "MapGrid");
        // The rows' values stand in the first column, under its header.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 3);
        QVERIFY(!grid->horizontalHeaderItem(0)->text().isEmpty());
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("2000"));
        QCOMPARE(grid->item(0, 1)->text(), QString("1,0"));
        QCOMPARE(grid->item(0, 2)->text(), QString("4,0\n2,0"));
        QCOMPARE(grid->item(0, 2)->data(Qt::AccessibleTextRole).toString(),
                 QString("4,0, původně 2,0"));
        const QColor equal = grid->item(0, 1)->background().color();
        const QColor higher = grid->item(0, 2)->background().color();
        const QColor lower = grid->item(1, 1)->background().color();
        QCOMPARE(equal, QColor(Qt::white));
        QVERIFY(higher.red() > higher.blue());
        QVERIFY(lower.blue() > lower.red());
        QCOMPARE(window.windowTitle(), QString("Mapa: Teplota"));
        QCOMPARE(findControl<QLabel>(&window, "MapTitle")->text(), QString("Teplota (°C)"));
        QCOMPARE(findControl<QWidget>(&window, "MapLegend")->accessibleName(),
                 QString("Stupnice změn: od −2,0 °C do +2,0 °C"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
