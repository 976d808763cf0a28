#include "ui/qt/ApplicationSetup.h"

#include "ui/qt/CzechTranslations.h"

#include <QApplication>
#include <QIcon>

void setUpApplication(QApplication& application) {
    QApplication::setStyle(QStringLiteral("Fusion"));
    installCzechTranslations(application);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));
}
