#pragma once

#include <QFile>
#include <QString>

#include <string>

// A path as the engine's file layer takes it: the file system's own bytes
// on Linux (QFile::encodeName), UTF-8 on Windows, whose file layer turns it
// into the UTF-16 of Windows' calls whatever the machine's code page.
inline std::string enginePath(const QString& path) {
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}
