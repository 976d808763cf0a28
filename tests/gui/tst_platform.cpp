/*
 * Tests the thin layer between the windows and Qt: the title made from the program's path, the
 * open dialog's memory, Czech texts and formats, embedded pictures, links and held input. Qt Test
 * runs the private slots, and a slot ending in _data fills the table of rows that the slot of the
 * same name is then run on, once per row. Fakes stand in for the user's file dialog and the
 * browser, recording what they are asked. Each test builds its own objects, but the translations
 * are installed on the one application object and stay there for the slots that follow.
 */
#include "FakeUserDialogs.h"
#include "UrlRecorder.h"
#include "ui/qt/ApplicationTitle.h"
#include "ui/qt/CzechFileListModel.h"
#include "ui/qt/CzechTranslations.h"
#include "ui/qt/InputHold.h"
#include "ui/qt/LinkLabel.h"
#include "ui/qt/OpenDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileSystemModel>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The small pieces between the windows and Qt.
class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data() {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QString>("title");
        // The folder goes first, then everything from the first dot, not the last: NASTROJ.V2.EXE
        // leaves NASTROJ. Of that only the characters after the first are lowered, giving Nastroj.
        QTest::newRow("cut before the first dot") << "C:/Tools/NASTROJ.V2.EXE"
                                                  << "Nastroj";
        QTest::newRow("first character keeps its case") << "nastroj.exe"
                                                        << "nastroj";
        QTest::newRow("no dot") << "/usr/bin/kvarnol"
                                << "kvarnol";
        QTest::newRow("capital first letter") << "/opt/KVARNOL"
                                              << "Kvarnol";
        // The dot in x.y must not count, so the folder has to be removed before the cut at the
        // first dot.
        QTest::newRow("folder with dots") << "/home/x.y/Dílna.Nástroj.bin"
                                          << "Dílna";
    }

    void applicationTitle() {
        QFETCH(QString, programFile);
        QFETCH(QString, title);
        QCOMPARE(applicationTitleOf(programFile), title);
    }

    // One dialog for both panels: it opens with the name and the filter
    // confirmed last; a cancel changes neither.
    void openDialogKeepsTheLastConfirmedNameAndFilter() {
        FakeUserDialogs dialogs;
        OpenDialog dialog(dialogs, nullptr);
        const QStringList filters = OpenDialog::nameFilters();

        // An empty nextFile plays the user's cancel. Nothing is confirmed yet, so the request must
        // carry an empty name and the first filter.
        dialogs.nextFile = std::nullopt;
        QVERIFY(!dialog.execute());
        QCOMPARE(dialogs.fileRequests.last().fileName, QString());
        QCOMPARE(dialogs.fileRequests.last().selectedFilter, filters.first());
        QCOMPARE(dialogs.fileRequests.last().nameFilters, filters);

        // The last filter is chosen because it differs from the initial one; confirming the first
        // would not show that the choice is remembered.
        dialogs.answerWithFile("/data/original.BIN", filters.last());
        QVERIFY(dialog.execute());
        dialogs.nextFile = std::nullopt;
        // Cancelled twice on purpose: the second request is opened after a cancel, so it shows
        // that the cancel left the remembered name and filter alone.
        QVERIFY(!dialog.execute());
        QVERIFY(!dialog.execute());
        QCOMPARE(dialogs.fileRequests.last().fileName, QString("/data/original.BIN"));
        QCOMPARE(dialogs.fileRequests.last().selectedFilter, filters.last());
        QCOMPARE(dialog.fileName(), QString("/data/original.BIN"));
    }

    // Linux names tell letter case apart: the binary filter must not rely on
    // the dialog ignoring it.
    void binaryFilterMatchesBinInAnyLetterCase_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("binary");
        QTest::newRow("upper case") << "EDC16.BIN" << true;
        QTest::newRow("lower case") << "edc16.bin" << true;
        QTest::newRow("mixed case") << "edc16.Bin" << true;
        QTest::newRow("other extension") << "edc16.bim" << false;
        QTest::newRow("bin inside the name") << "edc16.bin.txt" << false;
    }

    void binaryFilterMatchesBinInAnyLetterCase() {
        QFETCH(QString, fileName);
        QFETCH(bool, binary);
        const QString binaryFilter = OpenDialog::nameFilters().first();
        QVERIFY(binaryFilter.startsWith("Binární soubory ("));
        // Keeps what follows the first parenthesis and drops the closing one, so "Text (*.a *.b)"
        // becomes "*.a *.b", ready to be split at the spaces.
        const QString patterns = binaryFilter.section('(', 1).chopped(1);
        bool matched = false;
        for (const QString& pattern : patterns.split(' ')) {
            // The expression is case sensitive by default and the wildcard conversion anchors it
            // to the whole name, so a pattern ending in .bin does not match edc16.bin.txt.
            const QRegularExpression caseSensitive(
                QRegularExpression::wildcardToRegularExpression(pattern));
            matched = matched || caseSensitive.match(fileName).hasMatch();
        }
        QCOMPARE(matched, binary);
        QCOMPARE(OpenDialog::nameFilters().last(), QString("Všechny soubory (*)"));
    }

    void qtSpeaksCzech() {
        installCzechTranslations(*QCoreApplication::instance());
        // translate returns the source text when it finds no translation, so a missing Czech text
        // shows up here as the English word.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Zrušit"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Files of type:"),
                 QString("Soubory typu:"));
        // Missing from Debian's Czech texts of Qt 6.4; the file list shows it.
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
                 QString("Složka"));
        QCOMPARE(QLocale().language(), QLocale::Czech);
    }

    void fileListShowsSizesAndDatesInCzech() {
        installCzechTranslations(*QCoreApplication::instance());
        QTemporaryDir folder;
        QFile file(folder.filePath("edc16.bin"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4 * 1024 * 1024 is 4194304 bytes, exactly 4 MiB, so the expected text depends on the
        // unit, the two decimals and the decimal comma, not on rounding.
        file.write(QByteArray(4 * 1024 * 1024, '\0'));
        file.close();
        QFileSystemModel files;
        CzechFileListModel list;
        list.setSourceModel(&files);
        const QModelIndex root = files.setRootPath(folder.path());
        // The file system model reads the folder in the background and adds its rows through the
        // event loop. Asking for row 0 before it arrives would give an invalid index.
        QTRY_COMPARE(files.rowCount(root), 1);
        const QModelIndex row = list.mapFromSource(files.index(0, 0, root));
        const auto shown = [&](int column) {
            return list.data(row.siblingAtColumn(column), Qt::DisplayRole).toString();
        };
        QCOMPARE(shown(CzechFileListModel::Size), QString("4,00 MiB"));
        const QDateTime modified = QFileInfo(file).lastModified();
        QCOMPARE(shown(CzechFileListModel::DateModified),
                 QLocale(QLocale::Czech).toString(modified, QLocale::ShortFormat));
        QCOMPARE(shown(CzechFileListModel::Name), QString("edc16.bin"));
    }

    void iconAndStartPictureAreOurOwnResources() {
        const QImage icon(":/MAINICON.png");
        QCOMPARE(icon.size(), QSize(32, 32));
        // colorCount is 0 for an image without a colour table, so the lower bound demands an
        // indexed picture and the upper one at most 16 colours.
        QVERIFY(icon.colorCount() > 0 && icon.colorCount() <= 16);

        QFile picture(":/start.jpg");
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray jpeg = picture.readAll();
        QCOMPARE(QImage::fromData(jpeg).size(), QSize(497, 313));
        // In compressed JPEG data a byte FF is followed by 00 or a restart marker, so neither pair
        // searched for turns up there by chance.
        QVERIFY(jpeg.contains("\xFF\xC0"));  // baseline frame
        QVERIFY(!jpeg.contains("\xFF\xC2")); // no progressive frame
    }

    // A link shows its address and opens it, with the web scheme, on a click
    // of the left button anywhere in its box.
    void linkShowsAndOpensItsAddress() {
        UrlRecorder browser;
        QDesktopServices::setUrlHandler("http", &browser, "open");
        QWidget window;
        LinkLabel* link = placeLink(&window, "Link", {0, 0}, "www.kvarnol.cz", window.font());
        // The right click must open nothing: the single address expected in browser.opened belongs
        // to the left click, made near the corner instead of at the default centre.
        QTest::mouseClick(link, Qt::RightButton);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(1, 1));
        // Unregistered before the comparisons, because a failing QCOMPARE returns from the slot at
        // once and would skip it.
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(link->text(), QString("www.kvarnol.cz"));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("http://www.kvarnol.cz")});
    }

    // A held window takes its input when the hold ends, other windows at
    // once.
    void heldInputReachesItsWindowWhenTheHoldEnds() {
        QPushButton held("held");
        QPushButton other("other");
        QSignalSpy heldClicks(&held, &QPushButton::clicked);
        QSignalSpy otherClicks(&other, &QPushButton::clicked);
        {
            // The inner block sets the length of the hold, which ends when this object is
            // destroyed at the closing brace.
            InputHold hold({&held});
            QTest::mouseClick(&held, Qt::LeftButton);
            QTest::mouseClick(&other, Qt::LeftButton);
            // Gives pending events their chance to arrive, so a count of 0 means the click is held
            // back and not merely still queued.
            QCoreApplication::processEvents();
            QCOMPARE(heldClicks.count(), 0);
            QCOMPARE(otherClicks.count(), 1);
        }
        QTRY_COMPARE(heldClicks.count(), 1);
        // QTRY_COMPARE stops as soon as the count is 1. The further wait lets a click delivered
        // twice show itself.
        QTest::qWait(50);
        QCOMPARE(heldClicks.count(), 1);
    }
};

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
