/*
 * Derives the title from the path's text alone, so the file need not exist.
 */
#include "ui/qt/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationTitleOf(const QString& programFilePath) {
    const QString fileName = QFileInfo(programFilePath).fileName();
    const QString beforeFirstDot = fileName.section(QLatin1Char('.'), 0, 0);
    // The first character keeps its case: nASTROJ.EXE gives "nastroj".
    return beforeFirstDot.left(1) + beforeFirstDot.mid(1).toLower();
}

QString applicationTitle() {
    return applicationTitleOf(QCoreApplication::applicationFilePath());
}
