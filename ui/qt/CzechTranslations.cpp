#include "ui/qt/CzechTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt 6 that Debian's Czech translation of Qt 6.4 lacks: the kinds
// of entries in the file dialog's list.
class MissingCzechTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        static const QHash<QByteArray, QString> fileKinds{
            {"Folder", QStringLiteral("Složka")},     {"Drive", QStringLiteral("Jednotka")},
            {"File", QStringLiteral("Soubor")},       {"%1 File", QStringLiteral("Soubor %1")},
            {"Shortcut", QStringLiteral("Zástupce")}, {"Alias", QStringLiteral("Alias")},
            {"Unknown", QStringLiteral("Neznámý")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return fileKinds.value(sourceText);
    }
};

} // namespace

void installCzechTranslations(QCoreApplication& application) {
    const QLocale czech(QLocale::Czech, QLocale::CzechRepublic);
    QLocale::setDefault(czech);
    auto* qtTexts = new QTranslator(&application);
    if (qtTexts->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    // Installed last, asked first; it answers only for the texts it has.
    QCoreApplication::installTranslator(new MissingCzechTexts(&application));
}
