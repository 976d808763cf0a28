/*
 * A label that opens its address on a left click, and a helper that builds one in its final place
 * and look.
 */
#include "ui/qt/LinkLabel.h"
#include "ui/qt/ControlLayout.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

LinkLabel::LinkLabel(const QString& address, QWidget* parent)
    : QLabel(address, parent), address_(address) {
    setCursor(Qt::PointingHandCursor);
}

// Acts on release, and only while the pointer is still over the label, so dragging off it first
// cancels the click.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // The desktop needs a scheme to know that a host name is a web site.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address_));
    QLabel::mouseReleaseEvent(event);
}

LinkLabel* placeLink(QWidget* parent, const char* name, QPoint topLeft, const QString& address,
                     const QFont& font) {
    auto* link = new LinkLabel(address, parent);
    link->setObjectName(QLatin1String(name));
    link->move(topLeft);
    // The font must be set before sizeToText, which measures the address with the label's font.
    link->setFont(font);
    ControlLayout::sizeToText(link, address);
    ControlLayout::setTextColour(link, QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    return link;
}
