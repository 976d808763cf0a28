// Kvarnol: shows the identification of engine control-unit files, two of
// them side by side. The main window runs until it is closed; nothing is
// saved.

#include "ApplicationSetup.h"
#include "MainWindow.h"

#include <QApplication>
#include <QScreen>

namespace {

void centreOnDesktop(QWidget& window) {
    const QRect desktop = window.screen()->availableVirtualGeometry();
    window.move(desktop.center() - window.rect().center());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    setUpApplication(application);

    MainWindow mainWindow;
    centreOnDesktop(mainWindow);
    mainWindow.show();
    mainWindow.activateWindow();
    return QApplication::exec();
}
