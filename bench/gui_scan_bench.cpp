// gui_scan_bench FILE: how long the upper panel's whole operation takes in
// the real main window, on the display Qt is given (xcb under Xvfb, or
// offscreen). The open dialog is answered with FILE, message boxes are
// counted, and the 500 ms pause at the end is left out: the clock runs from
// the click to the moment everything the operation showed is drawn. The last line of the
// output is "gui_scan_ms: N".

#include "ui/main/MainWindow.h"
#include "ui/qt/ApplicationSetup.h"
#include "ui/qt/UserDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>

#include <cstdio>

namespace {

class BenchDialogs : public UserDialogs {
public:
    explicit BenchDialogs(QString fileName) : fileName_(std::move(fileName)) {}

    int boxesShown = 0;

    std::optional<FileChoice> chooseFileToOpen(QWidget*, const FileRequest& request) override {
        return FileChoice{fileName_, request.selectedFilter};
    }
    void showMessage(QWidget*, const QString&, const QString&) override { ++boxesShown; }
    void showError(QWidget*, const QString&, const QString& text) override {
        ++boxesShown;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    }

private:
    QString fileName_;
};

// The control of the window with this objectName (docs/ARCHITECTURE.md).
template <typename Control> Control* control(const QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Lets the window appear and draw itself before the clock starts.
void settle() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isFile()) {
        std::fprintf(stderr, "usage: gui_scan_bench FILE\n");
        return 2;
    }
    setUpApplication(application);

    BenchDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    kvarnol::SystemFileSystem files;
    MainWindow mainWindow(
        dialogs, files,
        kvarnol::WindowModel::Settings{.pauseAfterDone = {},
                                       .progressInterval = std::chrono::milliseconds(16)});
    mainWindow.show();
    control<QPushButton>(mainWindow, "Button6")->click();
    settle();

    // The user steps to "Bosch EDCxxx", the first item, with the arrow key.
    auto* upperType = control<QComboBox>(mainWindow, "ComboBox1");
    upperType->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(upperType, &down);
    auto* button = control<QPushButton>(mainWindow, "Button5");
    while (!button->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    QEventLoop untilEnded;
    QObject::connect(&mainWindow, &MainWindow::operationEnded, &untilEnded, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    button->click();
    untilEnded.exec();
    const qint64 elapsed = clock.elapsed();

    std::printf("file: %s\n", argv[1]);
    std::printf(
        "result lines: %lld\n",
        static_cast<long long>(
            control<QTextEdit>(mainWindow, "Memo2")->toPlainText().count(QLatin1Char('\n'))));
    std::printf("message boxes: %d\n", dialogs.boxesShown);
    std::printf("gui_scan_ms: %lld\n", static_cast<long long>(elapsed));
    return 0;
}
