#include "InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window)
            windows_.append(window);
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
    return isUserInput(event->type()) && belongsToBlockedWindow(watched);
}

bool InputBlocker::belongsToBlockedWindow(QObject* object) const {
    // Shortcuts arrive at actions and QShortcut objects: they belong to the
    // window of the widget that owns them.
    QObject* owner = object;
    while (owner && !owner->isWidgetType() && !owner->isWindowType())
        owner = owner->parent();
    for (const auto& window : windows_) {
        if (!window)
            continue;
        if (auto* widget = qobject_cast<QWidget*>(owner); widget && widget->window() == window)
            return true;
        if (auto* handle = qobject_cast<QWindow*>(owner);
            handle && handle == window->windowHandle())
            return true;
    }
    return false;
}
