#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <optional>

// The one local file that a drag brings, its path as the system writes it:
// nothing when it brings several, an address that is no local file, or
// anything that is no file.
inline std::optional<QString> draggedFile(const QMimeData* dragged) {
    if (!dragged->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = dragged->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    QString path = urls.front().toLocalFile();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

// A map definition (*.xdf in any letter case) is the window's, not a panel's.
inline bool isMapDefinition(const QString& path) {
    return path.endsWith(QStringLiteral(".xdf"), Qt::CaseInsensitive);
}
