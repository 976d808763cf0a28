#include "ui/qt/OpenDialog.h"

#include <QWidget>

OpenDialog::OpenDialog(UserDialogs& dialogs, QWidget* owner, QStringList filters)
    : QObject(owner), dialogs_(dialogs), owner_(owner), filters_(std::move(filters)),
      selectedFilter_(filters_.constFirst()) {}

QStringList OpenDialog::nameFilters() {
    // Linux file names tell letter case apart; x.bin is as much a binary
    // file as X.BIN, so the pattern spells out both cases of every letter.
    return {QStringLiteral("Binární soubory (*.[Bb][Ii][Nn])"),
            QStringLiteral("Všechny soubory (*)")};
}

QStringList OpenDialog::definitionFilters() {
    return {QStringLiteral("Definice map (*.[Xx][Dd][Ff])"), QStringLiteral("Všechny soubory (*)")};
}

bool OpenDialog::execute() {
    const auto choice = dialogs_.chooseFileToOpen(owner_, {fileName_, filters_, selectedFilter_});
    if (!choice)
        return false;
    fileName_ = choice->fileName;
    if (filters_.contains(choice->selectedFilter))
        selectedFilter_ = choice->selectedFilter;
    return true;
}
