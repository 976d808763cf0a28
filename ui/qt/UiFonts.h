#pragma once

#include <QFont>

// The windows were laid out for "MS Sans Serif", which Linux does not have.
// DejaVu Sans Condensed (Debian's fonts-dejavu-extra) is narrow enough for
// every text to fit its control at the same character heights.
namespace UiFonts {
inline constexpr int WindowFontPixels = 11;

QFont sansSerif(int pixelHeight = WindowFontPixels);
} // namespace UiFonts
