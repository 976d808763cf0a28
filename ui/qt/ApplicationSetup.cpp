/*
 * Sets process-wide Qt state, mostly through static calls; the QApplication must already exist.
 */
#include "ui/qt/ApplicationSetup.h"

#include "ui/qt/CzechTranslations.h"
#include "ui/qt/UiFonts.h"

#include <QApplication>
#include <QIcon>

void setUpApplication(QApplication& application) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    UiFonts::addFontsOfTheProgram();
    installCzechTranslations(application);
    // The ":/" prefix names a Qt resource, not a file on disk.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
}
