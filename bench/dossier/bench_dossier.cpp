// The production file screen on a ten-year plant history, in one run on the local
// server ".":
// - a full reload of an open screen (Rafraichir) against the same statements run bare
//   on the same connection, on its first tab and on the history tab (whose grids are read
//   only when shown);
// - one dryer save shown reloaded against the bare procedure call;
// - the first opening of the screen, split into building the widgets, loading (with the
//   share of the server's statements) and layout.
// The history is restored from the dump named by ORMIZAN_HISTOIRE_DUMP (pg_dump -Fc of
// a demonstration database made by "ormizan-admin demo"), or generated when it is not
// set (argument: days of history, default 3650).
#include "../outils/RestaurationBench.h"
#include "../sql/OutilsBench.h"
#include "base/Deploiement.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"
#include "screens/production/U_Dossier.h"
#include "screens/production/U_Dossier_Requetes.h"
#include "ui/EditeursChamps.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <libpq-fe.h>

namespace {

const QString Base = QStringLiteral("BENCH_DOSSIER");

TParametresConnexion Serveur()
{
    return {QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

// The history: restored from the dump when one is named, else generated.
void PreparerHistoire(int jours)
{
    const QString dump = qEnvironmentVariable("ORMIZAN_HISTOIRE_DUMP");
    if (!dump.isEmpty()) {
        RestaurerDump(Base, dump);
        printf("Historique restauré depuis %s\n", qPrintable(dump));
        return;
    }
    PreparerBaseVide(Serveur(), Base, true, QString());
    TOptionsDemo o;
    o.jours = jours;
    o.graine = 1;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    QElapsedTimer t;
    t.start();
    const TBilanDemo b = GenererDemo(Serveur(), Base, o);
    printf("Historique généré : %d jours, %d dossiers en %.0f s\n", b.jours, b.dossiers, t.elapsed() / 1000.0);
}

// Drops the bench's database: a restored one belongs to the software's login, a generated
// one to the owner role.
void SupprimerHistoire()
{
    try {
        SupprimerBase(Base);
    } catch (const std::exception &) {
        TData1 maitre;
        maitre.Connecter(QStringLiteral("."), QStringLiteral("postgres"), false, Deploiement::UtilisateurSql(),
                         Deploiement::MotDePasseSql());
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(Base));
    }
}

// The statements of a full reload of the screen on file `id`, run bare; the control and
// history grids' statements only when `grilles` (the screen reads them when one of their
// tabs is shown).
void RequetesBrutes(TData1 &d, int id, bool grilles = true)
{
    d.Ouvrir(DossierSql::Entete(),
             {id});
    for (int n = 1; n <= 2; ++n) {
        PJeuDonnees s = d.Ouvrir(DossierSql::Segments(),
                                 {id, n});
        d.Ouvrir(DossierSql::Segment(),
                 {id, n, s->NbLignes() ? s->Valeur(s->NbLignes() - 1, 1) : QVariant(1)});
        d.Ouvrir(DossierSql::Sechoir(),
                 {id, n});
        d.Ouvrir(DossierSql::Depilage(),
                 {id, n});
    }
    d.Ouvrir(DossierSql::Sorties(),
             {id});
    d.Ouvrir(DossierSql::TotauxFours(),
             {id});
    if (grilles) {
        d.Ouvrir(DossierSql::Controle(), {id});
        d.Ouvrir(DossierSql::Commentaires(),
                 {id});
        d.Ouvrir(DossierSql::Historique(),
                 {id});
        d.Ouvrir(DossierSql::Journal(),
                 {id});
    }
    d.Valeur(DossierSql::Tampon(), {id});
}

double Ms(qint64 ns) { return ns / 1e6; }

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int jours = argc > 1 ? atoi(argv[1]) : 3650;
    const int n = argc > 2 ? atoi(argv[2]) : 40;
    PreparerHistoire(jours);
    DefinirModeAutoTest(true, [](const QString &) {});

    TData1 d;
    d.Connecter(QStringLiteral("."), Base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    QString login; // the first shift chief of the demonstration
    for (const TCompteDemo &c : ComptesDemo())
        if (c.role == 3 && login.isEmpty())
            login = QString::fromLatin1(c.login);
    d.OuvrirSession(login, Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse")));
    const int nbDossiers = d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")).toInt();
    // The latest complete file of the history (every section, exits, validation history).
    const int plein = d.Valeur(QStringLiteral("SELECT max(id) FROM dbo.dossiers_production WHERE statut = 'VALIDATED_DIRECTION'")).toInt();
    printf("Base : %d dossiers, dossier mesuré n° %d\n", nbDossiers, plein);

    // First opening: widgets, loading, layout.
    QElapsedTimer t;
    t.start();
    std::unique_ptr<TF_Dossier> e(TF_Base::Creer<TF_Dossier>());
    const qint64 tConstruire = t.nsecsElapsed();
    t.restart();
    e->resize(1366, 660);
    e->Initialiser(plein);
    const qint64 tCharger = t.nsecsElapsed();
    t.restart();
    e->show();
    QApplication::processEvents();
    e->grab();
    const qint64 tDisposer = t.nsecsElapsed();
    t.restart();
    RequetesBrutes(d, plein, false);
    const qint64 tRequetes = t.nsecsElapsed();
    const double total = double(tConstruire + tCharger + tDisposer);
    printf("Première ouverture : %.0f ms, dont construction des contrôles %.0f %%, chargement %.0f %% "
           "(requêtes du serveur %.0f %% du total), disposition et dessin %.0f %%\n",
           Ms(qint64(total)), 100 * tConstruire / total, 100 * tCharger / total, 100 * qMin<double>(tRequetes, tCharger) / total,
           100 * tDisposer / total);

    // Full reload of an open screen against the same statements bare: on its first tab, then
    // on the history tab (every grid read as well).
    TTempsMoyens m1, m2;
    const double rafraichir =
        RapportAlterne(n, 5, [&](int) { e->Rafraichir(); }, [&](int) { RequetesBrutes(d, plein, false); }, &m1);
    e->AllerA(QStringLiteral("HISTO"));
    const double rafraichirGrilles =
        RapportAlterne(n, 5, [&](int) { e->Rafraichir(); }, [&](int) { RequetesBrutes(d, plein, true); }, &m2);
    e->AllerA(QStringLiteral("FAB1"));
    printf("Rafraîchissement complet de l'écran / mêmes requêtes nues : %.2f (%.1f ms / %.1f ms ; objectif <= 2)\n", rafraichir,
           m1.mesure, m1.reference);
    printf("Rafraîchissement complet sur l'onglet Historique (toutes les grilles) / mêmes requêtes nues : %.2f (%.1f ms / %.1f ms ; "
           "objectif <= 2)\n",
           rafraichirGrilles, m2.mesure, m2.reference);

    // A dryer save shown reloaded, against the bare procedure call, on a new file after the history.
    const QDate apres = d.Valeur(QStringLiteral("SELECT max(date_operationnelle) FROM dbo.dossiers_production")).toDate().addDays(1);
    const int nouveau = d.Valeur(QStringLiteral("SELECT id FROM dbo.P_Ouvrir_Dossier(:p0, 'M')"), {DateSQL(apres)}).toInt();
    const QString fab = QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Fabrication(:p0, :p1, :p2, 100, 20000, 300, 1000, 500, NULL, 1, NULL)");
    const int produit = d.Produits.value(0).Id;
    d.Ouvrir(fab, {nouveau, 1, produit});
    d.Ouvrir(fab, {nouveau, 2, produit});
    e->Initialiser(nouveau);
    e->AllerA(QStringLiteral("SEC1"));
    const double enregistrer = RapportAlterne(
        n, 5,
        [&](int i) {
            e->Sec[0].Claies.at(0)->DefinirValeur(250 + i % 40);
            e->EnregistrerSechage(1);
        },
        [&](int i) {
            d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Sechage(:p0, 1, :p1, :p2, NULL)"), {nouveau, produit, 290 - i % 40});
        });
    printf("Enregistrement d'un séchoir affiché rechargé / appel nu de la procédure : %.2f (objectif <= 2)\n", enregistrer);
    e.reset();
    d.Deconnecter();
    SupprimerHistoire();
    return 0;
}
