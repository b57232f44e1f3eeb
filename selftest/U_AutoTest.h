#pragma once
// The built-in self-test: started with the "selftest" switch, it logs in to a test
// database through the real login dialog, drives the real screens of the main window
// under four test profiles, checks layouts, texts and translations, plays the
// production, management, kiln, administration, update, guide, language, connection-cut,
// archive and all-buttons scenarios, and writes a journal. Its result, the number of
// failures, is the program's exit code.
//
// Files written beside the executable (its path without extension + suffix):
//   "_selftest_encours.log"  every journal line as soon as written (a crash leaves a trace)
//   "_selftest.log"          the whole journal at the end
//   with "captures" only: "_capture_NN_<Nom>.png" and "_capture_NN_<Nom>.json" (the
//   control map), NN being the capture counter of the run. <Nom> is stable from run to
//   run; the guide's pictures are named after it (lower case): Connexion, Accueil_<login>,
//   Ruban_<login>_<tab>, Dossier_Chef_FAB1, Dossier_Chef_SEC1, Dossier_Chef_DEP,
//   Dossier_Chef_FOURS, Dossier_Chef_CONTROLE, Dossier_Chef_HISTO,
//   Dossier_Chef_a_corriger_FAB1, Dossier_Chef_a_corriger_CONTROLE, Dossier_Direction_CONTROLE,
//   Dossier_Direction_valide_CONTROLE, Dossier_Four_FOURS, Stocks_JOURNEE, Stocks_EXP,
//   Stocks_2C, Stocks_REC, Stocks_ETAT, Tableau_Bord, Tableau_Fabrication,
//   Tableau_Expeditions, Tableau_Stocks, Tableau_Evolution, Rapports_Production,
//   Rapports_Stocks, Liste_Dossiers, Planning, Utilisateurs, References, Parametrage,
//   Parametrage_Calendrier, Journal, Stocks, Mise_à_jour, À_propos, guide_FABRICATION,
//   guide_STOCKS (a name taken twice keeps the last capture as the newest number).
#include "selftest/JournalAutoTest.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;
class TF_Base;
class TF_PRINCIPAL;

// Waiting time of the login step for the test database.
constexpr int DELAI_CONNEXION_AUTOTEST_MS = 15000;

struct TOptionsAutoTest {
    QStringList Arguments;        // the command line (first item: the program)
    QString Prefixe;              // the executable's path without extension (empty: the running one)
    int DelaiConnexionMs = DELAI_CONNEXION_AUTOTEST_MS;
    QString FichierConfig;        // configuration file kept and written back (empty: the program's)
    QString FichierMemoire;       // connection memory file kept and written back (empty: the dialog's)
    bool Echo = true;             // journal lines echoed on the standard error
};

class TAutoTest {
public:
    TAutoTest(TF_PRINCIPAL &principal, TOptionsAutoTest options);
    ~TAutoTest();

    // Runs everything and returns the failure count.
    int Lancer();

    // Windows of the guide and the About box, given by the program (null: not in this
    // version). The guide opens without waiting on a key; the About box is created hidden.
    static std::function<QWidget *(const QString &cle, QWidget *parent)> OuvrirGuide;
    static std::function<QWidget *(QWidget *parent)> CreerAPropos;
    // The guide's chapter keys, in order.
    static QStringList ClesGuide();

    // Message capture mode: the message functions write to the capture list (start of
    // the run) or show their boxes again (end of the run).
    void Capture(bool active);

    // Journal operations.
    void Ecrire(const QString &texte) { FJournal.Ecrire(texte); }
    void Echec(const QString &texte) { FJournal.Echec(texte); }
    QString Parametre(const QString &nom, const QString &defaut = QString()) const;
    void ViderMessages(const QString &contexte);
    const TJournalAutoTest &Journal() const { return FJournal; }

    // Session switch, screens and generic checks.
    void OuvrirProfil(const QString &profil);
    TF_Base *OuvrirEcran(const QString &classe, const QString &titre, const QVariant &param = QVariant());
    void VerifierEcran(QWidget *fenetre, const QString &nom);
    void Capturer(QWidget *fenetre, const QString &nom);
    void CliquerTout(QWidget *conteneur, TF_Base *ecran, const QString &contexte);
    void ArretSecurite(const QString &etape);

    bool AvecCaptures() const { return FAvecCaptures; }
    QString Base() const { return FBase; }

private:
    QString Identifiants(const QString &profil) const;
    QString Fichier(const QString &suffixe) const;
    void Connexion();
    void LancerScenarios();
    void CapturesDossier(const QDate &date, const QString &poste, const QStringList &codes, const QString &prefixe);
    void CapturerRuban(const QString &login);
    QString Message(const std::exception &e) const;
    void BoucleBoutons(const QString &contexte);

    // Scenarios, in run order.
    void ScenarioDossier();
    void ScenarioDirection();
    void ScenarioFour();
    void ScenarioAdministration();
    void ScenarioMiseAJour();
    void ScenarioGuide();
    void ScenarioLangues();
    void ScenarioCoupure();
    void ScenarioArchive();
    void ScenarioBoutons();
    void TableauDeBord();
    void Rapports();
    void FenetreVerifiee(QWidget *fenetre, const QString &nom);

    TF_PRINCIPAL &FPrincipal;
    TOptionsAutoTest FOptions;
    TJournalAutoTest FJournal;
    QStringList FMessages; // message capture list
    QString FServeur, FBase;
    bool FAvecCaptures = false;
    int FCaptures = 0;
    int FClics = 0;
};

// The runner as the program starts it: the process's arguments and files.
int LancerAutoTest(TF_PRINCIPAL &principal);
