/*
 * Builds the windows' font by family name and registers the font files found beside the program.
 */
#include "ui/qt/UiFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

namespace UiFonts {

QFont sansSerif(int pixelHeight) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    // Steers Qt to another sans serif when the family is missing.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void addFontsOfTheProgram() {
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    // A missing folder lists no entries, so nothing is added.
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

} // namespace UiFonts
