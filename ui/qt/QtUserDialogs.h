#pragma once

#include "ui/qt/UserDialogs.h"

// The real dialogs: Qt's own file dialog (so that it speaks the program's
// language whatever the desktop), and QMessageBox.
class QtUserDialogs : public UserDialogs {
public:
    std::optional<FileChoice> chooseFileToOpen(QWidget* owner, const FileRequest& request) override;
    void showMessage(QWidget* owner, const QString& caption, const QString& text) override;
    void showError(QWidget* owner, const QString& caption, const QString& text) override;
};
