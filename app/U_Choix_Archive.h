#pragma once
// The archive chooser: the archives (.zip and the older .ghbak backups) of the server's backup
// folder as the server's service lists them, newest first, with their type, date and size.
#include "data/Archives.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;

class TFicheChoix : public QDialog {
    Q_OBJECT
public:
    explicit TFicheChoix(const TListeArchives &AListe, QWidget *parent = nullptr);

    // Fills the list with the archives of list `AListe`.
    void Remplir(const TListeArchives &AListe);

    QString FDir;              // folder shown
    QLabel *FDossier = nullptr;
    QTreeWidget *FListe = nullptr;
    QPushButton *FOk = nullptr;
    QLabel *FVide = nullptr;
    QString Choix;             // full path of the selected file

private:
    void MontrerDossier();
};

// Shows the chooser on `AListe`; returns the chosen file's path, empty when cancelled.
QString ChoisirArchive(const TListeArchives &AListe);

// Texts of one row of the list (exposed for tests).
QString TypeArchive(const QString &fichier);
QString TailleKo(qint64 octets);
