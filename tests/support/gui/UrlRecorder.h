#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the web addresses that the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};
