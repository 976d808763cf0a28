#pragma once

#include <QFont>

// The windows were laid out for "MS Sans Serif", which Linux does not have.
// DejaVu Sans Condensed (Debian's fonts-dejavu-extra) is narrow enough for
// every text to fit its control at the same character heights.
namespace UiFonts {
inline constexpr int WindowFontPixels = 11;

QFont sansSerif(int pixelHeight = WindowFontPixels);

// Adds the fonts in the folder "fonts" beside the program, where there is
// one: Windows has no DejaVu, so its Kvarnol carries the fonts itself. On
// Linux they are the system's.
void addFontsOfTheProgram();
} // namespace UiFonts
