// The stocks screen on ten years of plant history: a full refresh of the open screen
// against the same server statements run bare on the same connection (goal at most 2),
// and the first opening split between building the widgets, the queries, filling the
// controls and the first layout and drawing.
//
// History: the dump named by ORMIZAN_HISTOIRE_10ANS (pg_dump -Fc of a 3 650-day
// demonstration database) restored into a new database; without it, ten years generated
// in bulk (the stock benchmarks' data set).
#include "../outils/RestaurationBench.h"
#include "DonneesBench.h"
#include "data/ServeurLocal.h"
#include "screens/Ecrans.h"
#include "screens/stocks/RequetesStocks.h"
#include "screens/stocks/U_Stocks.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString BASE = QStringLiteral("BENCH_ECRAN_STOCKS");

// Restores the dump into a new database and opens the session of one of its shift chiefs.
void RestaurerHistoire(TData1 &d, const QString &dump)
{
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    const QByteArray erreurs = RestaurerDump(BASE, dump);
    // Objects that need a superuser may be refused; the tables are what counts.
    d.Connecter(QStringLiteral("."), BASE, false, user, pass);
    if (d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.stock_journees")).toInt() == 0)
        qFatal("Restauration de %s : aucune journée de stock\n%s", qPrintable(dump), erreurs.constData());
    d.Executer(QStringLiteral("VACUUM ANALYZE"));
    const QString mdp = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    d.OuvrirSession(QStringLiteral("chef.a"), mdp.isEmpty() ? QStringLiteral("demo") : mdp);
}

template <class F> qint64 Chrono(F f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

// The statements of a full refresh, run bare with the screen's parameters; the time of
// each kind of statement is added to `parts` when given. The history and the alerts only
// when `historique` (the screen reads them when their tab is shown).
void RequetesNues(TData1 &d, const TF_Stocks &f, const QDateTime &maintenant, std::map<std::string, qint64> *parts = nullptr,
                  bool historique = false)
{
    auto mesurer = [parts](const char *nom, auto g) {
        const qint64 t = Chrono(g);
        if (parts)
            (*parts)[nom] += t;
    };
    mesurer("journée par défaut", [&] { d.Valeur(RequetesStocks::JourneeParDefaut, {maintenant}); });
    for (const TJour &j : f.Jour)
        mesurer("journée des produits", [&] { d.Ouvrir(RequetesStocks::JourProduit, {j.ProduitId, DateSQL(f.Journee())}); });
    for (const TMvt &m : f.Mvt)
        mesurer("listes de mouvements", [&] {
            d.Ouvrir(RequetesStocks::ListeMouvements, {m.Code, DateSQL(m.E_Du->date().addDays(-1)), DateSQL(m.E_Au->date())});
        });
    mesurer("stock courant", [&] { d.Ouvrir(RequetesStocks::StockCourant); });
    if (!historique)
        return;
    mesurer("historique", [&] { d.Ouvrir(RequetesStocks::Historique); });
    mesurer("alertes", [&] { d.Ouvrir(RequetesStocks::Alertes); });
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 7;
    DefinirModeAutoTest(true, [](const QString &l) { fprintf(stderr, "%s\n", qPrintable(l)); });
    EnregistrerEcransProgramme();
    TData1 d;
    const QString dump = qEnvironmentVariable("ORMIZAN_HISTOIRE_10ANS");
    if (!dump.isEmpty())
        RestaurerHistoire(d, dump);
    else
        PreparerBaseBench(d, BASE);
    const int jours = d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.stock_journees")).toInt();
    const int mouvements = d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.expeditions")).toInt();
    printf("Histoire : %s, %d journées de stock, %d chargements, %d produits\n",
           dump.isEmpty() ? "générée (10 ans)" : qPrintable(dump), jours, mouvements, int(d.Produits.size()));

    // First opening, as the main window does it: build, initialise, lay out and draw.
    const QDateTime maintenant = MaintenantServeur();
    TF_Stocks *f = nullptr;
    const qint64 tWidgets = Chrono([&] { f = TF_Base::Creer<TF_Stocks>(); });
    f->resize(1600, 950);
    f->show();
    const qint64 tInit = Chrono([&] { f->Initialiser(QVariant()); });
    const qint64 tDessin = Chrono([&] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        f->grab();
    });
    std::vector<qint64> nues;
    for (int i = 0; i < 3; ++i)
        nues.push_back(Chrono([&] { RequetesNues(d, *f, maintenant); }));
    const double tRequetes = Mediane(nues);

    // Full refresh of the open screen against the same statements bare, alternated.
    std::vector<qint64> ecran, nu;
    std::map<std::string, qint64> parts;
    for (int i = 0; i < n; ++i) {
        ecran.push_back(Chrono([&] { f->RafraichirFige(); }));
        nu.push_back(Chrono([&] { RequetesNues(d, *f, maintenant, &parts); }));
    }
    const double ms = 1e6;
    printf("Première ouverture : %.0f ms = widgets %.0f ms + requêtes %.0f ms + remplissage %.0f ms + mise en page et dessin %.0f ms\n",
           (tWidgets + tInit + tDessin) / ms, tWidgets / ms, tRequetes / ms, qMax(0.0, tInit - tRequetes) / ms, tDessin / ms);
    printf("Rafraîchissement complet de l'écran / mêmes requêtes nues : %.2f  (%.0f ms / %.0f ms, médianes de %d ; objectif <= 2)\n",
           Mediane(ecran) / Mediane(nu), Mediane(ecran) / ms, Mediane(nu) / ms, n);
    QStringList detail;
    for (const auto &p : parts)
        detail << QStringLiteral("%1 %2 ms").arg(QString::fromStdString(p.first)).arg(p.second / ms / n, 0, 'f', 0);
    printf("Requêtes nues, moyenne par rafraîchissement : %s\n", qPrintable(detail.join(QStringLiteral(", "))));

    // The same on the tab of the history and the alerts (every stock day read as well).
    f->AllerA(QStringLiteral("ETAT"));
    ecran.clear();
    nu.clear();
    for (int i = 0; i < n; ++i) {
        ecran.push_back(Chrono([&] { f->RafraichirFige(); }));
        nu.push_back(Chrono([&] { RequetesNues(d, *f, maintenant, nullptr, true); }));
    }
    printf("Rafraîchissement complet sur l'onglet Stocks et écarts / mêmes requêtes nues : %.2f  (%.0f ms / %.0f ms, médianes de %d ; "
           "objectif <= 2)\n",
           Mediane(ecran) / Mediane(nu), Mediane(ecran) / ms, Mediane(nu) / ms, n);
    delete f;
    return 0;
}
