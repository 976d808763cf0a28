#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Everything of the main window that waits for the user: the open dialog
// and the message boxes. The program shows the
// real ones; tests answer them without a person and without waiting.
class UserDialogs {
public:
    struct FileRequest {
        QString fileName;        // shown when the dialog opens; empty for none
        QStringList nameFilters; // "Name (patterns)"
        QString selectedFilter;  // one of nameFilters
    };

    struct FileChoice {
        QString fileName;
        QString selectedFilter;
    };

    virtual ~UserDialogs() = default;

    // The file-open dialog; nothing when the user cancels it.
    virtual std::optional<FileChoice> chooseFileToOpen(QWidget* owner,
                                                       const FileRequest& request) = 0;
    // The plain message box: no icon, one OK button.
    virtual void showMessage(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The error box: the error icon, one OK button.
    virtual void showError(QWidget* owner, const QString& caption, const QString& text) = 0;
};
