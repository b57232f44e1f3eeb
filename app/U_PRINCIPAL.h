#pragma once
// The main window of a working session: the ribbon, the welcome panel, the page
// control in which every screen opens as a closable page (one page per screen key),
// the status bar with the current shift, and the language selector.
#include "core/IRefreshable.h"
#include "app/Ruban.h"
#include "cadre/U_Base.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTimer;

class TF_PRINCIPAL : public QWidget, public IRefreshable {
    Q_OBJECT
    Q_INTERFACES(IRefreshable)
public:
    explicit TF_PRINCIPAL(QWidget *AOwner = nullptr);
    ~TF_PRINCIPAL() override;

    TRuban *Ribbon = nullptr;
    QTabWidget *PAGE_PR = nullptr;
    QWidget *P_Accueil = nullptr;
    QWidget *P_Etat = nullptr;
    QLabel *L_Bienvenue = nullptr, *L_Poste = nullptr, *L_Planning = nullptr;
    QLabel *L_EtatUser = nullptr, *L_EtatPoste = nullptr, *L_EtatServeur = nullptr, *L_Archive = nullptr;
    QToolButton *B_Archiver = nullptr, *B_OuvrirArchive = nullptr, *B_FermerArchive = nullptr;
    QWidget *P_Langue = nullptr;
    QPushButton *B_Langue[3] = {nullptr, nullptr, nullptr};
    QDateTime FFinPoste;                    // end of the current shift, server time
    bool SansConfirmationFermeture = false; // close without asking

    // Clock of the refresh rules (the server-corrected clock; tests set their own).
    std::function<QDateTime()> Horloge;

    // Prepares the window for the user whose session is open.
    void Demarrer();

    // Shows the screen of a class for a parameter, reusing the page of the same key.
    // Returns the screen, or null when it could not be built (the error is shown).
    TF_Base *Afficher(const TF_BaseClass &AClass, const QString &ATitre, const QVariant &AParam);
    // Same for a screen registered by name; tells the user when it is not in this version.
    TF_Base *AfficherEcran(const QString &ANom, const QString &ATitre, const QVariant &AParam);
    // Opens the production file screen of a file, optionally on one of its tabs.
    void OuvrirDossier(int ADossierId, const QString &AOnglet = QString());

    void FermerPages();
    bool EstOuverte(const QWidget *AForme) const;
    int NombrePages() const;
    QString TitreOngletCourant() const;
    TF_Base *EcranCourant() const;

    void RefreshFor(const QString &ATable) override;
    // Reads the current shift and the day's rotation again.
    void RafraichirPoste();
    // End-of-shift rule without any notification: a timer wakes the window at the end
    // of the shift (and at least every minute) and the header is read again once the
    // clock has reached FFinPoste.
    void VerifierFinPoste();
    QTimer *FMinuteurPoste = nullptr;
    // The listener lost its connection (with the reason) or listens again: said in the
    // status bar while it lasts.
    void TempsReel(bool AEcoute, const QString &ARaison);
    // An automatic refresh failed: said in the status bar (and the self-test's journal)
    // until a later pass goes through; `APasseReussie` clears it.
    void EchecMiseAJour(const QString &ATable, const QString &AMessage);
    void PasseReussie();
    QString FEchecMiseAJour; // text shown while the last automatic refresh failed

    // Before leaving every page's typed input: asks for each page with unsaved sections
    // (shown in turn). False when the user chose « Annuler » or a save was refused.
    bool AbandonSaisiePages();

    // Ribbon: visibility by rights (the session's, or the given ones).
    void AppliquerDroits();
    void AppliquerDroits(const TADroit &aDroit, bool archiveOuverte);
    QToolButton *BoutonRuban(const QString &ACaption) const;
    // Self-test pass over the ribbon: presses every eligible button and writes one
    // journal line each; returns the number of failures. `ATampon` is the buffer the
    // current message capture writes to (null: the pass captures messages itself).
    using TApresOuverture = std::function<void(TF_Base *ecran, const QString &libelle)>;
    int TestBoutonsRuban(QStringList &AJournal, const TApresOuverture &AApresOuverture = {},
                         QStringList *ATampon = nullptr);

    // Ribbon commands that do more than open a screen.
    void ChangerUtilisateur();
    void DossierPosteEnCours();
    void OuvrirUnDossier();

    // Language selector.
    void AjouterSelecteurLangue();
    void SelectionnerLangue(const QString &ACode);
    void StylerBoutonsLangue();
    void PlacerSelecteurLangue();

    // Archive indication of the status bar (archive file name, empty when none).
    void MettreAJourArchive();
    QString FichierArchive;

    // Archive commands of the ribbon (long work runs on a worker with a progress window).
    void ArchiverLaBase();
    void OuvrirUneArchive();
    void OuvrirArchiveFichier(const QString &AFichier);
    void FermerArchive();
    bool TravailArchiveEnCours() const { return FTravailArchive; }

    // Extension points of the layers that come with later parts of the program: the
    // change listener (returns it, throws when it cannot listen) and the background check
    // for a newer version. (The self-test journal of the timing lines of Afficher is
    // ServicesPrincipal().JournalAutoTest, shared with the screens.)
    static std::function<QObject *()> CreationEcouteur;
    static std::function<void(TF_PRINCIPAL &)> VerificationVersion;

protected:
    void closeEvent(QCloseEvent *evenement) override;
    void resizeEvent(QResizeEvent *evenement) override;

private:
    void ConstruireRuban();
    void ConstruireEtat();
    void ConstruireAccueil();
    void MettreAJourPages();
    void FermerPage(QWidget *page);
    void MettreAJourRuban();
    void AfficherStocks(const QString &ACode);
    bool PeutSaisir() const;
    QWidget *PageDeCle(const QString &cle) const;
    static TF_Base *EcranDePage(QWidget *page);

    QWidget *FCorps = nullptr;
    QString FTexteServeur; // status bar's server text without the live-refresh notice
    QString FTempsReel;    // the live-refresh notice while the listener is down
    bool FTravailArchive = false;
    void ApresChangementArchive(const QString &AFichier);
};

// The program's main window (null when none).
TF_PRINCIPAL *Principal();
// The change listener created by the main window (null when none); freed at shutdown.
QObject *&EcouteurGlobal();
// The program's change listener: its own connection to the data module's database,
// delivering to the main window and the open screens, resuming when the data module
// reconnects. Throws when it cannot listen.
QObject *CreerEcouteurProgramme();
// Receivers of a delivery pass: the main window, then the screens of its pages, then
// any other window that implements IRefreshable.
QList<QObject *> FormesOuvertes();
