// Changing the first stock day of a product recomputes its whole chain: time per day
// recomputed for a chain of 365 days (B12) and of 3 650 days (B08, ten years) of the same
// database, against one plain single-row update of a stock day, in the same run. A flat
// cost per day shows that each day is computed from indexes, whatever the chain's length.
#include "DonneesBench.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 3;
    TData1 d;
    PreparerBaseBench(d, QStringLiteral("BENCH_STOCKS_CHAINE"));

    const QString premier = d.Valeur(QStringLiteral("SELECT min(date_operationnelle)::text FROM dbo.stock_journees WHERE produit_id = :p0"), {1})
                                .toString();
    const QString premierB12 = d.Valeur(QStringLiteral("SELECT min(date_operationnelle)::text FROM dbo.stock_journees WHERE produit_id = :p0"), {2})
                                   .toString();
    const int idUnJour = d.Valeur(QStringLiteral("SELECT max(id) FROM dbo.stock_journees")).toInt();
    TData1 proprietaire; // the bare one-row update writes the table directly: the owner role's
    proprietaire.ConnecterProprietaire({QStringLiteral("."), QStringLiteral("BENCH_STOCKS_CHAINE"), false,
                                        Deploiement::UtilisateurSql(), Deploiement::MotDePasseSql()});

    // The first day's count changes at every run, so every later day really changes too.
    auto chaine = [&](const QString &jour, int produit, int i) {
        QElapsedTimer t;
        t.start();
        d.Ouvrir(QStringLiteral("SELECT * FROM dbo.P_Enregistrer_Stock_Journee(:p0, :p1, 0, 0, :p2, NULL, NULL)"), {jour, produit, 100 + i});
        return t.nsecsElapsed();
    };
    auto unJour = [&](int i) {
        QElapsedTimer t;
        t.start();
        proprietaire.Executer(QStringLiteral("UPDATE dbo.stock_journees SET observation = :p0 WHERE id = :p1"),
                              {QString::number(i), idUnJour});
        return t.nsecsElapsed();
    };

    const int jours1 = d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE produit_id = 1")).toInt();
    const int jours2 = d.Valeur(QStringLiteral("SELECT count(*) FROM dbo.stock_journees WHERE produit_id = 2")).toInt();
    chaine(premierB12, 2, -1); // warm-up
    std::vector<qint64> t365, t3650, tUn;
    for (int i = 0; i < n; ++i) {
        t365.push_back(chaine(premierB12, 2, i));
        t3650.push_back(chaine(premier, 1, i));
        for (int k = 0; k < 20; ++k)
            tUn.push_back(unJour(i * 20 + k));
    }
    const double parJour365 = Mediane(t365) / jours2, parJour3650 = Mediane(t3650) / jours1, base = Mediane(tUn);
    printf("Chaîne de %d jours : temps par jour recalculé / mise à jour simple d'une journée : %.2f\n", jours2, parJour365 / base);
    printf("Chaîne de %d jours : temps par jour recalculé / mise à jour simple d'une journée : %.2f\n", jours1, parJour3650 / base);
    printf("Temps par jour, %d jours / %d jours : %.2f  (1 = coût par jour constant ; %d passages)\n", jours1, jours2,
           parJour3650 / parJour365, n);
    return 0;
}
