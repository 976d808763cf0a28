/*
 * Sits between the file system model and its view, rewriting only the displayed sizes and dates
 * and passing everything else through.
 */
#include "ui/qt/CzechFileListModel.h"

#include <QFileSystemModel>
#include <QLocale>

QVariant CzechFileListModel::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole)
        return QIdentityProxyModel::data(index, role);
    // The index is this proxy's own; the file model understands only its own indexes.
    const QFileInfo file = files->fileInfo(mapToSource(index));
    switch (index.column()) {
    case Size:
        return file.isDir() ? QString() : QLocale().formattedDataSize(file.size());
    case DateModified:
        return QLocale().toString(file.lastModified(), QLocale::ShortFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}
