#include "WebLink.h"

#include <QDesktopServices>
#include <QUrl>

void openWebAddress(const QString& address) {
    // The desktop needs a scheme to know that a host name is a web site.
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}
