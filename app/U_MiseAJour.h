#pragma once
// The update window: installed and published versions, download of the new executable
// with its progress, checks (size, version, signature), swap and restart. The start-up
// check opens it when a newer version is published.
#include "packages/MiseAJourSite.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFicheMiseAJour : public QDialog {
    Q_OBJECT
public:
    explicit TFicheMiseAJour(QWidget *parent = nullptr);
    ~TFicheMiseAJour() override;

    // Reads the version file on a worker; the result comes back to this window.
    void Verifier();
    // "Télécharger et installer".
    void InstallerClick();

    PJeton FJeton;
    QLineEdit *FLocale = nullptr, *FSite = nullptr, *FDateSite = nullptr, *FApplicable = nullptr;
    QLabel *FEtat = nullptr;
    QLabel *FVitesse = nullptr, *FTelecharge = nullptr, *FTaille = nullptr;
    qint64 FDebut = 0;
    QProgressBar *FBarre = nullptr;
    QPushButton *FInstaller = nullptr, *FFermer = nullptr;
    TInfoSite FInfo;
    bool FOccupe = false;

    // Where the window works (the deployment's site, the running executable); tests set them.
    TSiteMiseAJour Site = TSiteMiseAJour::Deploiement();
    QString Executable;
    QString ClePublique;
    // Starts the new executable and ends the program (tests replace it).
    std::function<void(const QString &executable)> Redemarrer;

    // Status line and its colour kind.
    enum Couleur { Neutre, Nouvelle, Succes, Echec };
    void Etat(const QString &texte, Couleur couleur);
    Couleur CouleurEtat() const { return FCouleur; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void MontrerInfo(const TInfoSite &info);
    void Progres(qint64 total, qint64 recu);
    void FinTelechargement(const TResultatTelechargement &r, const QByteArray &signature);
    void Echouer(const QString &message);
    Couleur FCouleur = Neutre;
    bool FFermerApres = false;
};

// Background check once per run at the end of the main window's start (never in self-test
// mode): opens the window when a newer version is published.
void VerifierAuDemarrage();
// The ribbon's "Mise à jour": the window, single instance, modal.
void AfficherMiseAJour();
// The window currently open (null when none).
TFicheMiseAJour *FicheMiseAJourOuverte();
