#include "ui/qt/UiFonts.h"

namespace UiFonts {

QFont sansSerif(int pixelHeight) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace UiFonts
