#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, the given windows take no keyboard or mouse input: an
// operation runs to its end before the next user action is handled, also
// when a dialog of the operation runs its own event loop meanwhile. The
// dialogs themselves are windows of their own and go on taking input.
class InputBlocker : public QObject {
    Q_OBJECT

public:
    explicit InputBlocker(const QList<QWidget*>& windows);
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool belongsToBlockedWindow(QObject* object) const;

    QList<QPointer<QWidget>> windows_;
};
