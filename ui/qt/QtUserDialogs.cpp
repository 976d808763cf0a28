#include "ui/qt/QtUserDialogs.h"

#include "ui/qt/CzechFileListModel.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

// Paths are shown as the system writes them ("C:\Dílna\a.bin" on
// Windows); Qt's dialog speaks in "/".
std::optional<UserDialogs::FileChoice> QtUserDialogs::chooseFileToOpen(QWidget* owner,
                                                                       const FileRequest& request) {
    QFileDialog dialog(owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails); // filters show by name only
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // the name need not exist
    dialog.setProxyModel(new CzechFileListModel(&dialog));
    dialog.setNameFilters(request.nameFilters);
    dialog.selectNameFilter(request.selectedFilter);
    if (!request.fileName.isEmpty())
        dialog.selectFile(QDir::fromNativeSeparators(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileChoice{QDir::toNativeSeparators(dialog.selectedFiles().constFirst()),
                      dialog.selectedNameFilter()};
}

void QtUserDialogs::showMessage(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void QtUserDialogs::showError(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

// The window goes on drawing meanwhile.
