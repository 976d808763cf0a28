#include "Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(Width, Height);
    // Closing the main window ends the program, whether this one is shown or not.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TForm2::setShown(bool shown) {
    if (isVisible() == shown)
        return;
    setVisible(shown);
}
