#pragma once

#include <QString>

// The program's title: the program file's name without its folder, cut
// before its first dot, every character after the first in lower case.
// NASTROJ.V2.EXE gives "Nastroj".
QString applicationTitleOf(const QString& programFilePath);

// The title of this program, the caption of every message box and error box.
QString applicationTitle();
