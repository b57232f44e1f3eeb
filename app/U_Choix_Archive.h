#pragma once
// The archive chooser: the archives (.zip and the older .ghbak backups) of a folder, newest
// first, with their type, date and size; another folder can be picked.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTreeWidget;

class TFicheChoix : public QDialog {
    Q_OBJECT
public:
    explicit TFicheChoix(const QString &ADossier, QWidget *parent = nullptr);

    // Fills the list with the archives of folder `ADossier`.
    void Remplir(const QString &ADossier);

    QString FDir;              // folder shown
    QLabel *FDossier = nullptr;
    QTreeWidget *FListe = nullptr;
    QPushButton *FOk = nullptr;
    QLabel *FVide = nullptr;
    QString Choix;             // full path of the selected file

private:
    void AutreDossier();
    void MontrerDossier();
};

// Shows the chooser on `ADossier`; returns the chosen file's path, empty when cancelled.
QString ChoisirArchive(const QString &ADossier);

// Texts of one row of the list (exposed for tests).
QString TypeArchive(const QString &fichier);
QString TailleKo(qint64 octets);
