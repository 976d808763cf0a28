#pragma once

class QCoreApplication;

// Makes Qt's own texts (dialog buttons, the file dialog) and its number and
// date formats Czech, like the rest of the program. Qt's Czech texts come
// from Debian's qt6-translations-l10n.
void installCzechTranslations(QCoreApplication& application);
