#pragma once

#include "ui/qt/UserDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>

// A file-open dialog that opens with the name and the filter confirmed
// last (so in the folder of the file chosen last); a cancel leaves both as
// they were. Both panels share one for their firmware files, and the strip
// has one for map definitions.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    OpenDialog(UserDialogs& dialogs, QWidget* owner, QStringList filters = nameFilters());

    // Runs the dialog; true when the user confirmed a name.
    bool execute();
    // A file chosen another way (dropped, or given on the command line), as
    // if it had been confirmed here: the dialog offers it the next time.
    void remember(const QString& fileName) { fileName_ = fileName; }

    QString fileName() const { return fileName_; }
    QString selectedFilter() const { return selectedFilter_; }

    // "Binární soubory" (*.BIN in any letter case) and "Všechny soubory".
    static QStringList nameFilters();
    // "Definice map" (*.XDF in any letter case) and "Všechny soubory".
    static QStringList definitionFilters();

private:
    UserDialogs& dialogs_;
    QWidget* owner_;
    QStringList filters_;
    QString fileName_;
    QString selectedFilter_;
};
