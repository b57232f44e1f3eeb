// The production report by month over ten years (both products, every column) against the
// bare aggregate of the same period's moulding rows by month and product, in the same run.
#include "DonneesBench.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 7;
    TData1 d;
    PreparerBaseBench(d, QStringLiteral("BENCH_STOCKS_RAPPORT"));
    const QString du = d.Valeur(QStringLiteral("SELECT min(date_operationnelle)::text FROM dbo.dossiers_production")).toString();
    const QString au = d.Valeur(QStringLiteral("SELECT max(date_operationnelle)::text FROM dbo.dossiers_production")).toString();

    auto rapport = [&] {
        QElapsedTimer t;
        t.start();
        const PJeuDonnees r = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Rapport_Production(:p0, :p1, 'M')"), {du, au});
        return std::make_pair(t.nsecsElapsed(), r->NbLignes());
    };
    auto agregat = [&] {
        QElapsedTimer t;
        t.start();
        const PJeuDonnees r = d.Ouvrir(QStringLiteral(
            "SELECT date_trunc('month', d.date_operationnelle)::date, f.produit_id, sum(f.nb_piles), sum(f.q_theorique), sum(f.q_chargee)"
            " FROM dbo.fabrication f JOIN dbo.dossiers_production d ON d.id = f.dossier_id"
            " WHERE d.date_operationnelle BETWEEN :p0 AND :p1 AND NOT f.annule GROUP BY 1, 2 ORDER BY 1, 2"), {du, au});
        return std::make_pair(t.nsecsElapsed(), r->NbLignes());
    };
    rapport(), agregat(); // warm-up
    std::vector<qint64> tRapport, tAgregat;
    int lignesRapport = 0, lignesAgregat = 0;
    for (int i = 0; i < n; ++i) {
        const auto a = rapport();
        const auto b = agregat();
        tRapport.push_back(a.first);
        tAgregat.push_back(b.first);
        lignesRapport = a.second;
        lignesAgregat = b.second;
    }
    printf("Rapport de production par mois sur 10 ans (%d lignes) / agrégat brut de la fabrication (%d lignes) : %.2f  (objectif <= 4 ; %d passages)\n",
           lignesRapport, lignesAgregat, Mediane(tRapport) / Mediane(tAgregat), n);
    return 0;
}
