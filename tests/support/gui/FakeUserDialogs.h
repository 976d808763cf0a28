#pragma once

#include "ui/qt/OpenDialog.h"
#include "ui/qt/UserDialogs.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>
#include <QWidget>

#include <functional>

// Answers the main window's dialogs without a person and records what was
// shown. `whileShowing` runs while a message box or error box is up, as the
// user could act then, once the window has drawn what it had to, as it does
// behind a real box; a modal window stands in for the box meanwhile, so
// that input to the windows behind it is dropped as a real box drops it.
// `whenFileDialogCloses` runs as the open dialog closes.
class FakeUserDialogs : public UserDialogs {
public:
    struct Box {
        enum Kind { Message, Error } kind;
        QString caption;
        QString text;
    };

    std::optional<FileChoice> nextFile; // the next answer of the open dialog; nothing: cancel
    QList<FileRequest> fileRequests;
    QList<Box> boxes;
    std::function<void()> whileShowing = [] {};
    std::function<void()> whenFileDialogCloses = [] {};

    void answerWithFile(const QString& fileName, const QString& filter = {}) {
        nextFile =
            FileChoice{fileName, filter.isEmpty() ? OpenDialog::nameFilters().first() : filter};
    }

    std::optional<FileChoice> chooseFileToOpen(QWidget*, const FileRequest& request) override {
        fileRequests.append(request);
        whenFileDialogCloses();
        return nextFile;
    }
    void showMessage(QWidget* owner, const QString& caption, const QString& text) override {
        boxes.append({Box::Message, caption, text});
        showModal(owner);
    }
    void showError(QWidget* owner, const QString& caption, const QString& text) override {
        boxes.append({Box::Error, caption, text});
        showModal(owner);
    }

private:
    // A real box runs an event loop, in which the window draws.
    void showModal(QWidget* owner) {
        {
            QWidget box(owner, Qt::Dialog);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QCoreApplication::sendPostedEvents();
            QTest::qWait(20);
            whileShowing();
        }
        // As a closed box gives the activation back to its window.
        if (owner) {
            owner->window()->activateWindow();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(owner->window());
        }
    }
};
