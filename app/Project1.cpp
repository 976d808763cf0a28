#include "ApplicationSetup.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QScreen>

namespace {

void centreOnDesktop(QWidget& window) {
    const QRect desktop = window.screen()->availableVirtualGeometry();
    window.move(desktop.center() - window.rect().center());
}

} // namespace

// Kvarnol: creates the main window, then the About window (hidden), and runs
// until the main window is closed. Nothing is saved.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);

    TForm1 mainWindow;
    Form1 = &mainWindow;
    TForm2 aboutWindow;
    Form2 = &aboutWindow;

    centreOnDesktop(mainWindow);
    mainWindow.show();
    mainWindow.activateWindow();
    return QApplication::exec();
}
