// Kvarnol: shows the identification of engine control-unit files, two of
// them side by side. The main window runs until it is closed; nothing is
// saved.
//
//   kvarnol [ORIGINAL [TUNED]]

#include "ApplicationSetup.h"
#include "MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

struct FilesToOpen {
    QString original;
    std::optional<QString> tuned;
};

// --help and --version end the program here, before a window is wanted, so
// that they work without a display. More than two files: the first two.
std::optional<FilesToOpen> readCommandLine(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KVARNOL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the identification of engine control-unit files (.BIN). Given an original file, "
        "finds its kind of control unit as \"Neznámý typ\" does; given a tuned file too, "
        "identifies it as the same kind, beside the original."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("ORIGINAL"),
                                 QStringLiteral("The file read from the car (upper panel)."),
                                 QStringLiteral("[ORIGINAL"));
    parser.addPositionalArgument(QStringLiteral("TUNED"),
                                 QStringLiteral("The file to be written to it (lower panel)."),
                                 QStringLiteral("[TUNED]]"));
    parser.process(application);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 2)
        std::fprintf(stderr, "kvarnol: only two files are opened; left out: %s\n",
                     qPrintable(files.mid(2).join(QLatin1Char(' '))));
    if (files.isEmpty())
        return std::nullopt;
    return FilesToOpen{files[0], files.size() > 1 ? std::optional(files[1]) : std::nullopt};
}

// As the error box told it when the original could not be read.
QString whyTheOriginalGaveNoType(const QString& original, const MainWindow::OpenedFiles& opened) {
    if (opened.originalError)
        return original + QStringLiteral(": ") + QString::fromStdString(*opened.originalError);
    return QStringLiteral("no kind of control unit was found for ") + original;
}

void centreOnDesktop(QWidget& window) {
    const QRect desktop = window.screen()->availableVirtualGeometry();
    window.move(desktop.center() - window.rect().center());
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<FilesToOpen> files = readCommandLine(argc, argv);

    QApplication application(argc, argv);
    setUpApplication(application);
    MainWindow mainWindow;
    centreOnDesktop(mainWindow);
    mainWindow.show();
    mainWindow.activateWindow();
    if (files)
        QTimer::singleShot(0, &mainWindow, [&mainWindow, &files] {
            mainWindow.openFiles(
                files->original, files->tuned, [&files](const MainWindow::OpenedFiles& opened) {
                    if (files->tuned && !opened.tunedScanned && !opened.stopped)
                        std::fprintf(stderr, "kvarnol: %s not scanned: %s\n",
                                     qPrintable(*files->tuned),
                                     qPrintable(whyTheOriginalGaveNoType(files->original, opened)));
                });
        });
    return QApplication::exec();
}
