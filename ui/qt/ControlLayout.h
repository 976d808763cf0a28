#pragma once

#include <QColor>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QWidget>

// The windows were laid out in pixels: every control has its fixed place.
namespace ControlLayout {

// A new control named `name` in `parent` at `geometry`.
template <typename Control> Control* place(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Sets a label's text and makes the label as wide and high as the text.
inline void sizeToText(QLabel* label, const QString& text) {
    label->setText(text);
    const QFontMetrics metrics = label->fontMetrics();
    label->resize(metrics.horizontalAdvance(text), metrics.height());
}

// A label as wide and high as its text, its top left corner at `topLeft`.
inline QLabel* placeLabel(QWidget* parent, const char* name, QPoint topLeft, const QString& text,
                          const QFont& font) {
    auto* label = place<QLabel>(parent, name, QRect(topLeft, QSize()));
    label->setFont(font);
    sizeToText(label, text);
    return label;
}

inline void setTextColour(QWidget* control, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

} // namespace ControlLayout
