#pragma once

#include "search/WindowView.h"

#include <QColor>

#include <vector>

class QTextEdit;

// The marks that show where the texts of the two result boxes differ: a
// highlighted background under each character that the other box's line
// has not, or has differently, and under each whole line that the other
// box lacks. They are formatting only (QTextEdit's extra selections): the
// texts and their colours stay as they are.
namespace DifferenceMarks {

// Marks the box's lines as `marks` says, one entry a line; none takes the
// marks away.
void show(QTextEdit& box, const std::vector<kvarnol::LineMarks>& marks);

// The background of a mark, for whatever else the window marks as differing.
QColor background();

} // namespace DifferenceMarks
