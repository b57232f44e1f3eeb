// The web dashboard on ten years of plant history: /api/tableau over one month and over
// the ten years against the same statements run bare on a session of the same account
// (goal at most 1.5), and a page's load in headless Chromium up to its first figures.
//
// History, first found: the database named by ORMIZAN_BENCH_BASE on the local server; the
// dump named by ORMIZAN_HISTOIRE_10ANS (pg_dump -Fc of a 3 650-day demonstration database)
// restored into a new database; the history bench_tableau_bord left on the local server
// (bench/lancer.sh runs it first); otherwise ten years generated through the server's
// procedures (about forty minutes on a loaded two-core machine).
#include "../outils/RestaurationBench.h"
#include "NavigateurEssai.h"
#include "ServeurWebEssai.h"
#include "core/tableau/RequetesTableauBord.h"
#include "demo/PreparationBase.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

using namespace EssaiWeb;

namespace {
const QString BASE = QStringLiteral("BENCH_WEB");

QString MotDePasseDemo()
{
    const QString mdp = Deploiement::Valeur(QStringLiteral("DEMO"), QStringLiteral("MotDePasse"));
    return mdp.isEmpty() ? QStringLiteral("demo") : mdp;
}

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
    const TParametresConnexion serveur{QStringLiteral("."), QString(), false, Deploiement::UtilisateurSql(),
                                       Deploiement::MotDePasseSql()};
    const QString voisine = QStringLiteral("BENCH_TABLEAU_BORD");
    try {
        TData1 d;
        d.Connecter(serveur.Serveur, voisine, false, serveur.Utilisateur, serveur.MotDePasse);
        if (d.Valeur(QStringLiteral("SELECT count(DISTINCT date_operationnelle) FROM dbo.dossiers_production")).toInt() >= 3000)
            return voisine;
    } catch (const std::exception &) {
        // not there: generated below
    }
    std::fprintf(stderr, "Génération de dix ans d'exploitation (ORMIZAN_HISTOIRE_10ANS non défini)...\n");
    PreparerBaseVide(serveur, BASE, true, QString());
    TOptionsDemo o;
    o.jours = 3650;
    o.mdpAdmin = Deploiement::MotDePasseAdminInitial();
    o.mdpComptes = MotDePasseDemo();
    GenererDemo(serveur, BASE, o);
    return BASE;
}

double Mediane(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

double Ms(const QElapsedTimer &e) { return e.nsecsElapsed() / 1e6; }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as soon as it is measured
    const QString base = PreparerHistoire();
    const QString mdp = MotDePasseDemo();
    TData1 d;
    d.Connecter(QStringLiteral("."), base, false, Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql());
    d.OuvrirSession(QStringLiteral("direction"), mdp);
    // The bare statements run with the settings of a web session.
    d.Executer(QStringLiteral("SET plan_cache_mode = force_custom_plan; SET default_transaction_read_only = on"));
    const QDate fin = d.Valeur(QStringLiteral("SELECT max(date_operationnelle) FROM dbo.dossiers_production")).toDate();
    const QDate debut = d.Valeur(QStringLiteral("SELECT min(date_operationnelle) FROM dbo.dossiers_production")).toDate();
    std::printf("Historique : %s au %s (%d dossiers)\n", qPrintable(debut.toString(Qt::ISODate)),
                qPrintable(fin.toString(Qt::ISODate)), d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.dossiers_production")).toInt());

    TCertificats certificats;
    TServeur serveur(base, certificats);
    TClient client(certificats);
    const QByteArray cookie = client.Connexion(serveur, QStringLiteral("direction"), mdp);
    if (cookie.isEmpty()) {
        std::fprintf(stderr, "Connexion refusée par ormizan-web.\n");
        return 1;
    }
    bool atteint = true;
    const struct {
        const char *nom;
        QDate du;
        int tours;
    } periodes[] = {{"un mois", fin.addDays(-30), 15}, {"dix ans", debut, 5}};
    for (const auto &p : periodes) {
        const TFiltreTableauBord f{p.du, fin, QString(), QString(), QString()};
        QVariantList pp = f.Parametres();
        for (const TProduit &pr : d.Produits)
            pp << pr.Code;
        const int n = int(d.Produits.size());
        const QString url = serveur.Url(QStringLiteral("/api/tableau?du=%1&au=%2").arg(DateSQL(f.Du), DateSQL(f.Au)));
        auto nues = [&] {
            d.Ouvrir(RequeteTuilesProduction(n), pp);
            d.Ouvrir(RequeteTuilesExpeditions(n), pp);
            d.Ouvrir(RequeteTuilesStocks());
            d.Ouvrir(RequeteTuilesControle(), f.Parametres());
        };
        // Warm-up, then served and bare runs alternate, so that both see the same load.
        client.Get(url, cookie);
        nues();
        std::vector<double> tWeb, tNues;
        for (int i = 0; i < p.tours; ++i) {
            QElapsedTimer e;
            e.start();
            const TReponseHttp r = client.Get(url, cookie);
            tWeb.push_back(Ms(e));
            if (r.statut != 200) {
                std::fprintf(stderr, "/api/tableau : statut %d\n", r.statut);
                return 1;
            }
            e.restart();
            nues();
            tNues.push_back(Ms(e));
        }
        const double web = Mediane(tWeb), nu = Mediane(tNues);
        atteint = atteint && web / nu <= 1.5;
        std::printf("/api/tableau sur %s : %.1f ms, requêtes nues %.1f ms, rapport %.2f (objectif <= 1.5)\n", p.nom, web, nu,
                    web / nu);
    }

    // A page opened in the browser, up to its first figures (the page's own clock, from the
    // start of its loading); the default period is the last thirty days.
    {
        TNavigateur navigateur(certificats.EmpreinteSpki());
        navigateur.Aller(serveur.Url(QStringLiteral("/connexion")));
        navigateur.Saisir(QStringLiteral("#login"), QStringLiteral("direction"));
        navigateur.Saisir(QStringLiteral("#motdepasse"), mdp);
        navigateur.Cliquer(QStringLiteral("#entrer"));
        navigateur.Attendre(QStringLiteral("document.body.dataset.premiersChiffresMs"), 60000);
        std::vector<double> t;
        for (int i = 0; i < 7; ++i) {
            navigateur.Aller(serveur.Url(QStringLiteral("/")));
            if (navigateur.Attendre(QStringLiteral("document.body.dataset.premiersChiffresMs"), 60000) < 0) {
                std::fprintf(stderr, "La page n'a montré aucun chiffre.\n");
                return 1;
            }
            t.push_back(navigateur.Script(QStringLiteral("return Number(document.body.dataset.premiersChiffresMs);")).toDouble());
        }
        std::printf("Page ouverte jusqu'aux premiers chiffres des tuiles : %.0f ms (médiane de %d)\n", Mediane(t), int(t.size()));
    }
    return atteint ? 0 : 1;
}
