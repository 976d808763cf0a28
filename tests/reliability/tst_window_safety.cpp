// The main window on bad inputs and on files it must not harm: the rows of
// the bad-input matrix that concern the window, and the kernel's word that
// its scans never open a file for writing.

#include "FailingFileSystem.h"
#include "FakeUserDialogs.h"
#include "FileSnapshot.h"
#include "KernelWatch.h"
#include "WindowDriver.h"
#include "ui/main/MainWindow.h"
#include "ui/qt/MemoBox.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

// Declared ahead because the MakeInput alias below takes a reference to it before the class is
// defined.
class WindowSafetyTest;
// Makes a row's input and returns its path.
using MakeInput = std::function<QString(WindowSafetyTest&)>;
// Lets a row keep a std::function in a QVariant, which addColumn and QFETCH need for a type of the
// test's own.
Q_DECLARE_METATYPE(MakeInput)

class WindowSafetyTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Declared before the window, which is constructed with both, so they are destroyed after it.
    // init() assigns new values to them in place, so their addresses stay the same from row to
    // row.
    FakeUserDialogs dialogs;
    FailingFileSystem files;
    std::unique_ptr<MainWindow> mainWindow;

    template <typename Control> Control* control(const char* name) {
        return findControl<Control>(mainWindow.get(), name);
    }

    QString makeFile(const QString& name, const QByteArray& bytes) {
        return writeTestFile(folder, name, bytes);
    }

    // The model enables the panel's button for the choice.
    void chooseType(const char* dropDown, const char* button, int index) {
        // A QTRY_VERIFY that fails returns from this helper only, and the calling test runs on to
        // its own checks.
        stepDropDownTo(control<QComboBox>(dropDown), index);
        QTRY_VERIFY(control<QPushButton>(button)->isEnabled());
    }

    // The dialog's answer is set before the click because the click is what asks for a file. The
    // wait that follows relies on the window being busy by the time the click returns; otherwise
    // it would end before the scan.
    void scan(const char* button, const QString& path) {
        dialogs.answerWithFile(path);
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!mainWindow->busy(), 30'000);
    }

    // The lower panel's scan of `path` as "Bosch EDCxxx".
    void scanLower(const QString& path) {
        chooseType("ComboBox2", "Button4", 0);
        scan("Button4", path);
    }

    // Gives the first error box's text, or a null string when there was none, which compares equal
    // to the "" in the rows that expect no error.
    QString errorShown() const {
        for (const auto& box : dialogs.boxes)
            if (box.kind == FakeUserDialogs::Box::Error)
                return box.text;
        return {};
    }

    // 148 bytes: the identification takes offsets 40 to 47, with filler on both sides.
    static QByteArray ecuBytes() {
        return QByteArray(40, '\x01') + "EDC17 CZ" + QByteArray(100, '\x01');
    }

private slots:
    // Runs before each test and each data row, so no row sees the dialogs, the file failures or
    // the window state of the one before.
    void init() {
        QVERIFY(folder.isValid());
        dialogs = FakeUserDialogs();
        files = FailingFileSystem();
        mainWindow = std::make_unique<MainWindow>(
            dialogs, files,
            kvarnol::WindowModel::Settings{.pauseAfterDone = {},
                                           .progressInterval = std::chrono::milliseconds(16)});
        mainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow.get()));
        QTest::mouseClick(control<QPushButton>("Button6"), Qt::LeftButton);
    }

    // Runs after a failed row too. The window must be gone before the next init() overwrites the
    // dialogs and the file system it was built with.
    void cleanup() { mainWindow.reset(); }

    // The rows hold functions, not paths, because Qt calls this before init(). A `shrinkTo` set
    // here directly would be wiped when init() resets `files`; run from the test body, it holds
    // for the scan.
    void badInputGivesItsAnswerAndLeavesTheFileAsItWas_data() {
        using Make = MakeInput;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("result");
        QTest::newRow("missing file")
            << Make([](auto& t) { return t.folder.filePath("missing.BIN"); }) << "File not found."
            << "";
        // Opening a pipe for reading normally blocks until somebody writes to it, and here nobody
        // does, so the window has to refuse it instead of waiting.
        QTest::newRow("named pipe") << Make([](auto& t) {
            const QString path = t.folder.filePath("pipe.BIN");
            ::mkfifo(QFile::encodeName(path).constData(), 0644);
            return path;
        }) << "File access denied."
                                    << "";
        // This device never reaches an end, so reading it to the end would never finish.
        QTest::newRow("/dev/zero")
            << Make([](auto&) { return QString("/dev/zero"); }) << "File access denied."
            << "";
        // The marker at 40 still lies within the 60 bytes left, so it can be found, but the text
        // around it cannot be read whole: going 30 back and taking 100 bytes, as the first type
        // does, needs offsets 10 to 109. The file on disk keeps its 148 bytes, which the snapshot
        // confirms.
        QTest::newRow("shrinks before the extraction") << Make([](auto& t) {
            t.files.shrinkTo = 60;
            return t.makeFile("ecu.BIN", ecuBytes());
        }) << "Read beyond end of file."
                                                       << "";
        QTest::newRow("Czech letters and blanks in the name")
            << Make([](auto& t) { return t.makeFile("řídicí jednotka č. 1.BIN", ecuBytes()); })
            << ""
            << "EDC17 CZ\r\n";
    }

    void badInputGivesItsAnswerAndLeavesTheFileAsItWas() {
        QFETCH(MakeInput, make);
        QFETCH(QString, error);
        QFETCH(QString, result);
        // The input has to exist before the first snapshot, and that snapshot has to come before
        // the scan, or the comparison at the end would prove nothing.
        const QString path = make(*this);
        const auto before = FileSnapshot::of(QFile::encodeName(path).toStdString());

        scanLower(path);

        QCOMPARE(errorShown(), error);
        QCOMPARE(control<MemoBox>("Memo1")->text(), result);
        QVERIFY(FileSnapshot::of(QFile::encodeName(path).toStdString()) == before);
    }

    // The upper panel's unknown-type run tries each type on what it read.
    void scansNeverOpenTheFileForWriting() {
        const QString path =
            makeFile("ecu.BIN", QByteArray(300, '\x01') + "EDC16 U" + QByteArray(200, '\x01'));
        const std::string name = QFile::encodeName(path).toStdString();
        const auto before = FileSnapshot::of(name);
        // The watch starts after the test has written the file itself, so that writing is not
        // among its events.
        FileWatch watch(name);
        QVERIFY(watch.watching());

        // Item 4 is the unknown type. The text belongs to the first type, the last one the retry
        // reaches, so the run goes through the whole list before it yields.
        chooseType("ComboBox1", "Button5", 4);
        scan("Button5", path);
        scanLower(path);

        QCOMPARE(control<MemoBox>("Memo2")->text(), QString("EDC16 U\r\n"));
        QCOMPARE(control<MemoBox>("Memo1")->text(), QString("EDC16 U\r\n"));
        const auto events = watch.events();
        // Without an open among the events, finding no change would only show that the watch had
        // missed the scans.
        QVERIFY2(FileWatch::anyOpen(events), "the watch saw the file opened");
        QVERIFY2(!FileWatch::anyChange(events), "opened for writing, written or touched");
        QVERIFY(FileSnapshot::of(name) == before);
    }

    void aFileOnAReadOnlyMountScansNormally() {
        // Written through the ordinary folder before the view exists; from there on the test uses
        // only the path inside the read-only view.
        makeFile("original.BIN", ecuBytes());
        const ReadOnlyView view(QFile::encodeName(folder.path()).toStdString());
        if (!view.mounted())
            QSKIP("no right to mount a read-only view here");
        const auto path = view.path("original.BIN");
        const auto before = FileSnapshot::of(path);

        scanLower(QFile::decodeName(path.c_str()));

        QCOMPARE(errorShown(), QString());
        QCOMPARE(control<MemoBox>("Memo1")->text(), QString("EDC17 CZ\r\n"));
        QVERIFY(FileSnapshot::of(path) == before);
    }
};

QTEST_MAIN(WindowSafetyTest)
#include "tst_window_safety.moc"
