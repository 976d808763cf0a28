/*
 * Checks an editable combo box by sending it real key presses and mouse clicks in a shown window.
 * Before each test and each data row, init builds a new window with a line edit above the
 * drop-down and starts recording the selected index at every changed signal. The tests act on the
 * drop-down, then compare that recording, the selected item, the field's text and sometimes the
 * highlight or the first visible character. Keyboard tests mostly go through tabIntoDropDown,
 * which needs the active window that init waits for.
 */
#include "WindowDriver.h"
#include "ui/qt/EditableDropDown.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// The type drop-down as the user drives it: which actions fire `changed`,
// with which item selected, and what the field shows.
class EditableDropDownTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QLineEdit* before = nullptr; // the control that Tab leaves to reach the drop-down
    EditableDropDown* dropDown = nullptr;
    // The selected index at the moment of each signal, in order; its size is therefore the number
    // of signals.
    QList<int> indicesAtFires;

    // Arriving by Tab selects the field's whole text, so the first typed key replaces "Bosch
    // EDCxxx" instead of adding to it. A failed QVERIFY here returns from this helper only, and
    // the calling test still runs on.
    void tabIntoDropDown() {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(dropDown->hasFocus());
    }

private slots:
    void init() {
        // Assigning the new window deletes the previous one with its child widgets, so the two raw
        // pointers below own nothing and are set again each time.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        before = new QLineEdit(window.get());
        dropDown = new EditableDropDown(window.get());
        layout->addWidget(before);
        layout->addWidget(dropDown);
        dropDown->addItems({"Bosch EDCxxx", "Bosch Motronic ME7.xx", "Siemens", "Magnetti Marelli",
                            "Neznámý typ"});
        dropDown->setItemIndex(-1);
        // The text equals item 0 while no item is selected, a state that several tests start from.
        dropDown->setText("Bosch EDCxxx");
        // The test object is shared by all tests, so the last test's entries must go. Connecting
        // only afterwards keeps the setup calls above out of the recording.
        indicesAtFires.clear();
        connect(dropDown, &EditableDropDown::changed, this,
                [this] { indicesAtFires.append(dropDown->itemIndex()); });
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void startsWithTextAndNoItemSelected() {
        QCOMPARE(dropDown->text(), QString("Bosch EDCxxx"));
        QCOMPARE(dropDown->itemIndex(), -1);
    }

    void typingAfterTab_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("highlighted");
        QTest::addColumn<QList<int>>("fires");

        QTest::newRow("s completes Siemens") << "s" << 2 << "siemens"
                                             << "iemens" << QList<int>{2};
        QTest::newRow("letter case ignored") << "SIE" << 2 << "SIEmens"
                                             << "mens" << QList<int>{2};
        QTest::newRow("first item in list order") << "m" << 3 << "magnetti Marelli"
                                                  << "agnetti Marelli" << QList<int>{3};
        QTest::newRow("next letters keep the item") << "sie" << 2 << "siemens"
                                                    << "mens" << QList<int>{2};
        // "b" selects item 0, "osch " still fits it, and "m" moves to item 1: two signals for
        // seven keys.
        QTest::newRow("a later letter moves the item") << "bosch m" << 1 << "bosch motronic ME7.xx"
                                                       << "otronic ME7.xx" << QList<int>{0, 1};
        QTest::newRow("non-ASCII item") << "nez" << 4 << "neznámý typ"
                                        << "námý typ" << QList<int>{4};
        // The index was -1 before the key too, so a signal is expected for the edit itself and not
        // only for a change of index.
        QTest::newRow("text beginning no item") << "q" << -1 << "q"
                                                << "" << QList<int>{-1};
        // "s" gives "siemens" with "iemens" highlighted; "x" replaces the highlight, leaving "sx",
        // which begins no item.
        QTest::newRow("completion then no item") << "sx" << -1 << "sx"
                                                 << "" << QList<int>{2, -1};
    }

    void typingAfterTab() {
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, highlighted);
        QFETCH(QList<int>, fires);
        tabIntoDropDown();
        QTest::keyClicks(dropDown, typed);
        QCOMPARE(dropDown->itemIndex(), index);
        QCOMPARE(dropDown->text(), text);
        QCOMPARE(dropDown->lineEdit()->selectedText(), highlighted);
        QCOMPARE(indicesAtFires, fires);
        QCOMPARE(dropDown->count(), 5);
    }

    void backspaceLeavesNoItemSelectedAndFires() {
        tabIntoDropDown();
        QTest::keyClick(dropDown, Qt::Key_S);
        // Removes only the highlighted "iemens". The remaining "s" must not be completed again, or
        // Backspace could never shorten the text.
        QTest::keyClick(dropDown, Qt::Key_Backspace);
        QCOMPARE(dropDown->text(), QString("s"));
        QCOMPARE(dropDown->itemIndex(), -1);
        QCOMPARE(indicesAtFires, (QList<int>{2, -1}));
    }

    void arrowKeysStepThroughTheItems() {
        tabIntoDropDown();
        // From no selection, Down goes to item 0, the next Down to 1, and Up back to 0.
        QTest::keyClick(dropDown, Qt::Key_Down);
        QTest::keyClick(dropDown, Qt::Key_Down);
        QTest::keyClick(dropDown, Qt::Key_Up);
        QCOMPARE(indicesAtFires, (QList<int>{0, 1, 0}));
        QCOMPARE(dropDown->text(), QString("Bosch EDCxxx"));
    }

    void pickingAnItemInTheList() {
        dropDown->showPopup();
        auto* list = qobject_cast<QListView*>(dropDown->view());
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QPoint row = list->visualRect(list->model()->index(3, 0)).center();
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(indicesAtFires, QList<int>{3});
        QCOMPARE(dropDown->text(), QString("Magnetti Marelli"));
    }

    void theProgramsOwnChoiceFiresNothing() {
        dropDown->setItemIndex(3);
        dropDown->setItemIndex(-1);
        dropDown->setText("Bosch EDCxxx");
        QVERIFY(indicesAtFires.isEmpty());
    }

    // Qt's combo box would select the item equal to the text when the field
    // loses the focus or takes Enter; neither is an edit.
    void leavingTheFieldOrEnterFiresNothing() {
        tabIntoDropDown();
        QTest::keyClick(dropDown, Qt::Key_Return);
        before->setFocus();
        QVERIFY(indicesAtFires.isEmpty());
        QCOMPARE(dropDown->itemIndex(), -1);
    }

    // A field narrower than the text, which could show its end instead.
    void aLongTextShowsFromItsFirstLetterUnlessTheUserTypes_data() {
        QTest::addColumn<QString>("action");
        for (const char* action : {"program sets the index", "program sets the text",
                                   "user picks in the list", "focus leaves after typing"})
            QTest::newRow(action) << action;
    }

    void aLongTextShowsFromItsFirstLetterUnlessTheUserTypes() {
        QFETCH(QString, action);
        const QString text = "Bosch Motronic ME7.xx";
        dropDown->setFixedWidth(80);
        // If the text fitted the field, its first letter would show in any case and the final
        // check would prove nothing.
        QVERIFY(dropDown->fontMetrics().horizontalAdvance(text) > dropDown->lineEdit()->width());
        // The strings must match the row names in the _data function; one that matches no branch
        // runs the typing case.
        if (action == "program sets the index") {
            dropDown->setItemIndex(1);
        } else if (action == "program sets the text") {
            dropDown->setText(text);
        } else if (action == "user picks in the list") {
            dropDown->showPopup();
            QVERIFY(QTest::qWaitForWindowExposed(dropDown->view()->window()));
            const QPoint row =
                dropDown->view()->visualRect(dropDown->model()->index(1, 0)).center();
            QTest::mouseClick(dropDown->view()->viewport(), Qt::LeftButton, {}, row);
        } else {
            tabIntoDropDown();
            QTest::keyClicks(dropDown, text);
            QVERIFY(firstShownCharacter(dropDown) > 0); // typing: the caret at the end shows
            QTest::keyClick(dropDown, Qt::Key_Tab);
            QVERIFY(!dropDown->hasFocus());
        }
        QCOMPARE(dropDown->text(), text);
        QCOMPARE(firstShownCharacter(dropDown), 0);
    }

    // Opening the list and closing it again leaves the caret where the
    // user typed.
    void openingTheListKeepsTheCaret() {
        dropDown->setFixedWidth(80);
        tabIntoDropDown();
        // Begins no item, so nothing is completed and the caret stands at the end. The "x" typed
        // later lands there only if the popup neither moved the caret nor selected the text.
        QTest::keyClicks(dropDown, "Opel Astra 1.9");
        dropDown->showPopup();
        QVERIFY(QTest::qWaitForWindowExposed(dropDown->view()->window()));
        dropDown->hidePopup();
        QTest::keyClick(dropDown, Qt::Key_X);
        QCOMPARE(dropDown->text(), QString("Opel Astra 1.9x"));
        QVERIFY(firstShownCharacter(dropDown) > 0);
    }

    void typingNeverAddsAnItem() {
        tabIntoDropDown();
        QTest::keyClicks(dropDown, "Opel");
        // By default Qt's editable combo box inserts the typed text as a new item on Enter, which
        // would make the count 6.
        QTest::keyClick(dropDown, Qt::Key_Return);
        QCOMPARE(dropDown->count(), 5);
        QCOMPARE(dropDown->text(), QString("Opel"));
        QCOMPARE(dropDown->itemIndex(), -1);
    }
};

QTEST_MAIN(EditableDropDownTest)
#include "tst_editable_dropdown.moc"
