#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// While it lives, the user's input to the given windows is held back: an
// operation runs to its end before the next one starts, and what the user
// did meanwhile is handed to the windows when it has ended, in order.
// Everything else (drawing, timers, the window manager's moves and close
// requests) goes on. A message box of the operation is modal: what comes
// while it is up never reaches the windows behind it.
class InputHold : public QObject {
    Q_OBJECT

public:
    explicit InputHold(const QList<QWidget*>& windows);
    ~InputHold() override; // hands the held input over
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // Forgets what was held: the windows are closing.
    void dropHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldEvent {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool belongsToHeldWindow(QObject* object) const;

    QList<QPointer<QWidget>> windows_;
    std::vector<HeldEvent> held_;
};
