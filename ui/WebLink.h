#pragma once

#include <QString>

// Opens a web address (a bare host name) in the desktop's browser. When
// that is not possible nothing is reported.
void openWebAddress(const QString& address);
