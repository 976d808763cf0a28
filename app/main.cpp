// Kvarnol: shows the identification of engine control-unit files, two of
// them side by side. The main window runs until it is closed; nothing is
// saved.
//
//   kvarnol [--maps DEFINITION.xdf] [ORIGINAL [TUNED]]

#include "ui/main/MainWindow.h"
#include "ui/qt/ApplicationSetup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

struct FilesToOpen {
    std::optional<QString> definition;
    std::optional<QString> original;
    std::optional<QString> tuned;
};

// --help and --version end the program here, before a window is wanted, so
// that they work without a display. More than two files: the first two.
FilesToOpen readCommandLine(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KVARNOL_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the identification of engine control-unit files (.BIN). Given an original file, "
        "finds its kind of control unit as \"Neznámý typ\" does; given a tuned file too, "
        "identifies it as the same kind, beside the original."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption maps(
        QStringLiteral("maps"),
        QStringLiteral("A map definition (XDF) that names the maps the two files differ in."),
        QStringLiteral("DEFINITION.xdf"));
    parser.addOption(maps);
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
    FilesToOpen toOpen;
    if (parser.isSet(maps))
        toOpen.definition = parser.value(maps);
    if (!files.isEmpty())
        toOpen.original = files[0];
    if (files.size() > 1)
        toOpen.tuned = files[1];
    return toOpen;
}

void centreOnDesktop(QWidget& window) {
    const QRect desktop = window.screen()->availableVirtualGeometry();
    window.move(desktop.center() - window.rect().center());
}

} // namespace

int main(int argc, char* argv[]) {
    const FilesToOpen files = readCommandLine(argc, argv);

    QApplication application(argc, argv);
    setUpApplication(application);
    MainWindow mainWindow;
    centreOnDesktop(mainWindow);
    mainWindow.show();
    mainWindow.activateWindow();
    // The definition first, so that the files' comparison names their maps.
    QTimer::singleShot(0, &mainWindow, [&mainWindow, &files] {
        if (files.definition)
            mainWindow.chooseDefinition(*files.definition);
        if (!files.original)
            return;
        // The error box told why the original could not be read; the
        // tuned file is then not scanned, and the caller is told so.
        mainWindow.openFiles(
            *files.original, files.tuned, [&files](const MainWindow::OpenedFiles& opened) {
                if (files.tuned && opened.originalError)
                    std::fprintf(stderr, "kvarnol: %s not scanned: %s: %s\n",
                                 qPrintable(*files.tuned), qPrintable(*files.original),
                                 opened.originalError->c_str());
            });
    });
    return QApplication::exec();
}
