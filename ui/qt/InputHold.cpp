#include "ui/qt/InputHold.h"

#include <QApplication>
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

InputHold::InputHold(const QList<QWidget*>& windows) {
    for (QWidget* window : windows)
        if (window)
            windows_.append(window);
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (HeldEvent& held : held_)
        if (held.receiver)
            QCoreApplication::postEvent(held.receiver, held.event.release());
}

void InputHold::dropHeld() {
    held_.clear();
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
    if (!isUserInput(event->type()) || !belongsToHeldWindow(watched))
        return false;
    // What comes while a modal box is up is the box's to drop, as it drops
    // input that the window system brings.
    if (!QApplication::activeModalWidget())
        held_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

bool InputHold::belongsToHeldWindow(QObject* object) const {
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
