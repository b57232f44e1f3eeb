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
//   with "captures" only: "_capture_NN_<Nom>.png" and "_capture_NN_<Nom>.json" (the map of
//   the visible controls), NN being the capture counter of the run (01, 02, ... 100, ...).
// <Nom> does not depend on the run; a name taken several times (Accueil_chef at each
// session of the chef) comes with several NN, the highest being the last taken.
// Names, by scenario:
//   login            Connexion
//   each session     Accueil_<login>, Ruban_<login>_<tab index> (visible tabs only)
//   production file  Dossier_Chef_FAB1, _SEC1, _DEP, _FOURS, _CONTROLE, _HISTO,
//                    Dossier_Chef_a_corriger_FAB1, Dossier_Chef_a_corriger_CONTROLE,
//                    Liste_Dossiers, Planning, Stocks_JOURNEE, Stocks_EXP, Stocks_2C,
//                    Stocks_REC, Stocks_ETAT
//   management       Liste_Dossiers, Dossier_Direction_CONTROLE, Dossier_Direction_valide_CONTROLE,
//                    Tableau_Bord, Tableau_Fabrication, Tableau_Expeditions, Tableau_Stocks,
//                    Tableau_Evolution, Rapports_Production, Rapports_Stocks, Journal
//   kiln             Dossier_Four_FOURS
//   administration   Utilisateurs, References, Parametrage, Parametrage_Calendrier, Journal,
//                    Liste_Dossiers
//   update           Mise_à_jour, À_propos
//   guide            guide_FABRICATION, guide_STOCKS
//   languages        Langue_<FA|AR|FR>_principale, Langue_<code>_liste, Langue_<code>_<ribbon button>
// The guide's pictures are these names in lower case (Dossier_Chef_FAB1 -> dossier_chef_fab1,
// Ruban_admin_5 -> ruban_admin_5). The guide's set is taken from a run on the
// demonstration database: ormizan -selftest -base=<demo> -captures -chef=<login:password> ...
#include "selftest/journal/JournalAutoTest.h"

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
    int Clics() const { return FClics; }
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
