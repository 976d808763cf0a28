#pragma once

#include <QIdentityProxyModel>

// The file dialog's list with sizes and dates in the program's (Czech)
// format. Qt's file model writes them in the desktop's format, which can be
// English where the rest of the program speaks Czech.
class CzechFileListModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    enum Column { Name = 0, Size = 1, Type = 2, DateModified = 3 };

    QVariant data(const QModelIndex& index, int role) const override;
};
