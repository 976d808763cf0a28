#pragma once

#include "UserDialogs.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The one file-open dialog of both panels. It opens with the name and the
// filter confirmed last, in either panel; a cancel leaves both as they were.
class OpenDialog : public QObject {
    Q_OBJECT

public:
    OpenDialog(UserDialogs& dialogs, QWidget* owner);

    // Runs the dialog; true when the user confirmed a name.
    bool execute();
    // A file chosen another way (dropped, or given on the command line), as
    // if it had been confirmed here: the dialog offers it the next time.
    void remember(const QString& fileName) { fileName_ = fileName; }

    QString fileName() const { return fileName_; }
    QString selectedFilter() const { return selectedFilter_; }

    // "Binární soubory" (*.BIN in any letter case) and "Všechny soubory".
    static QStringList nameFilters();

private:
    UserDialogs& dialogs_;
    QWidget* owner_;
    QString fileName_;
    QString selectedFilter_;
};
