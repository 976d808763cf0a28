#pragma once

#include "ui/qt/MemoBox.h"

// The status line under the panels: one centred line on the window's
// background. Each text is drawn the moment it is shown, so that the user
// sees every step of an operation.
class StatusLine : public MemoBox {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent);

    void showText(const QString& text);
};
