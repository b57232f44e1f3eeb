// The dashboard on ten years of plant history: a refresh over one month and over one
// year against the same server statements run bare on the same connection (goal at
// most 2), and the breakage evolution of ten years by day (3 650 points, four series)
// read and drawn against its bare statement (goal at most 2).
//
// History, first found: the database named by ORMIZAN_BENCH_BASE on the local server;
// the dump named by ORMIZAN_HISTOIRE_10ANS (pg_dump -Fc of a 3 650-day demonstration
// database) restored into a new database; otherwise ten years generated through the
// server's procedures (about forty minutes on a loaded two-core machine).
#include "../outils/RestaurationBench.h"
#include "base/Deploiement.h"
#include "core/EcouteurChangements.h"
#include "data/ServeurLocal.h"
#include "demo/Generateur.h"
#include "demo/PreparationBase.h"
#include "screens/Ecrans.h"
#include "core/tableau/RequetesTableauBord.h"
#include "screens/reports/U_Tableau_Bord.h"
#include "ui/U_UI.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>

namespace {
const QString BASE = QStringLiteral("BENCH_TABLEAU_BORD");

TParametresConnexion Serveur()
{
    return {QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()};
}

QString MotDePasseDemo()
{
    const QString mdp = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    return mdp.isEmpty() ? QStringLiteral("demo") : mdp;
}

// The database holding the history, filled when needed.
QString PreparerHistoire()
{
    const QString existante = qEnvironmentVariable("ORMIZAN_BENCH_BASE");
    if (!existante.isEmpty())
        return existante;
    const QString dump = qEnvironmentVariable("ORMIZAN_HISTOIRE_10ANS");
    if (!dump.isEmpty()) {
        RestaurerDump(BASE, dump);
        return BASE;
    }
    std::fprintf(stderr, "Génération de dix ans d'exploitation (ORMIZAN_HISTOIRE_10ANS non défini)...\n");
    PreparerBaseVide(Serveur(), BASE, true, QString());
    TOptionsDemo o;
    o.jours = 3650;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = MotDePasseDemo();
    GenererDemo(Serveur(), BASE, o);
    return BASE;
}

struct TEcouteurBench : IEcouteurChangements {
    int Passe() const override { return 1; }
};

// Median of `n` runs of `f`, in milliseconds.
template <class F> double Mediane(int n, F f)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The statements a refresh sends, run bare through the data module.
void RequetesNues(TF_Tableau_Bord &t)
{
    const QVariantList p = t.Filtre().Parametres();
    for (const TF_Tableau_Bord::TDetail &d : t.O)
        Data1()->Ouvrir(d.Source + d.Condition + d.Ordre, p);
    QVariantList pp = p;
    for (const TProduit &pr : Data1()->Produits)
        pp << pr.Code;
    Data1()->Ouvrir(RequeteTuilesProduction(int(Data1()->Produits.size())), pp);
    Data1()->Ouvrir(RequeteTuilesExpeditions(int(Data1()->Produits.size())), pp);
    Data1()->Ouvrir(RequeteTuilesStocks());
    Data1()->Ouvrir(RequeteTuilesControle(), p);
    Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Casse_Evolution(:p0, :p1, :p2)"), {p.at(0), p.at(1), QStringLiteral("J")});
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DefinirModeAutoTest(true, [](const QString &l) { std::fprintf(stderr, "%s\n", qPrintable(l)); });
    EnregistrerEcransProgramme();
    const QString base = PreparerHistoire();
    TData1 d;
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    d.OuvrirSession(QStringLiteral("direction"), MotDePasseDemo());
    TEcouteurBench ecouteur;
    DefinirEcouteurChangements(&ecouteur);
    const QDate fin = d.Valeur(QStringLiteral("SELECT max(date_operationnelle) FROM dbo.dossiers_production")).toDate();
    const QDate debut = d.Valeur(QStringLiteral("SELECT min(date_operationnelle) FROM dbo.dossiers_production")).toDate();
    DefinirContexteUI([fin] { return fin; }, [](const QString &) { return true; });
    std::printf("Historique : %s au %s (%d dossiers)\n", qPrintable(debut.toString(Qt::ISODate)),
                qPrintable(fin.toString(Qt::ISODate)),
                d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")).toInt());

    TF_Tableau_Bord *t = TF_Base::Creer<TF_Tableau_Bord>();
    t->resize(1600, 900);
    t->show();
    t->Initialiser(QVariant());
    const struct {
        const char *nom;
        QDate du;
    } periodes[] = {{"un mois", fin.addDays(-30)}, {"un an", fin.addDays(-364)}};
    for (const auto &p : periodes) {
        {
            const QSignalBlocker b(t->E_Du);
            t->E_Du->setDate(p.du);
        }
        t->Rafraichir();
        RequetesNues(*t);
        const double ecran = Mediane(5, [&] {
            t->Rafraichir();
            QApplication::processEvents();
        });
        const double nues = Mediane(5, [&] { RequetesNues(*t); });
        std::printf("Rafraîchissement sur %s : %.1f ms, requêtes nues %.1f ms, rapport %.2f (objectif <= 2)\n", p.nom, ecran,
                    nues, ecran / nues);
    }

    // Where a refresh spends its time (last period).
    for (TF_Tableau_Bord::TDetail &o : t->O) {
        QElapsedTimer e;
        e.start();
        o.Requete->Ouvrir();
        const double a = e.nsecsElapsed() / 1e6;
        PreparerColonnes(o.Vue, o.Colonnes);
        const double b = e.nsecsElapsed() / 1e6;
        Data1()->Ouvrir(o.Source + o.Condition + o.Ordre, t->Filtre().Parametres());
        std::printf("  %-45s %6d lignes : ouverture %.1f ms, colonnes %.1f ms, requête nue %.1f ms\n", qPrintable(o.Source.left(45)),
                    int(o.Requete->Jeu().NbLignes()), a, b - a, e.nsecsElapsed() / 1e6 - b);
    }
    {
        QElapsedTimer e;
        e.start();
        t->ChargerTuiles();
        std::printf("  tuiles %.1f ms\n", e.nsecsElapsed() / 1e6);
    }
    // Ten years by day in the chart.
    {
        const QSignalBlocker b(t->E_Du);
        t->E_Du->setDate(debut);
    }
    t->AllerOnglet(7);
    const QVariantList p = {debut.toString(Qt::ISODate), fin.toString(Qt::ISODate), QStringLiteral("J")};
    int points = 0;
    {
        QElapsedTimer e;
        e.start();
        t->Q_Evol->Ouvrir();
        const double a = e.nsecsElapsed() / 1e6;
        t->V_Chart->grab();
        std::printf("  évolution : lecture et montage %.1f ms, dessin %.1f ms\n", a, e.nsecsElapsed() / 1e6 - a);
    }
    // Drawn and bare runs alternate, so that both see the same machine load.
    std::vector<double> tGraphique, tNue;
    for (int i = 0; i < 7; ++i) {
        tGraphique.push_back(Mediane(1, [&] {
            t->Q_Evol->Ouvrir();
            t->V_Chart->grab();
            points = int(t->Q_Evol->Jeu().NbLignes());
        }));
        tNue.push_back(Mediane(1, [&] { Data1()->Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Casse_Evolution(:p0, :p1, :p2)"), p); }));
    }
    std::sort(tGraphique.begin(), tGraphique.end());
    std::sort(tNue.begin(), tNue.end());
    const double graphique = tGraphique[tGraphique.size() / 2], nue = tNue[tNue.size() / 2];
    std::printf("Évolution des casses, dix ans par jour (%d points, 4 séries) lue et dessinée : %.1f ms, requête nue %.1f ms, "
                "rapport %.2f (objectif <= 2)\n",
                points, graphique, nue, graphique / nue);
    delete t;
    DefinirEcouteurChangements(nullptr);
    return 0;
}
