// Opening the journal screen (the 5 000 newest lines of V_Journal_Audit for the default
// period) on a journal of one million lines, against reading the same 5 000 lines of the
// bare table, on the same server and connection, in the same run.
#include "JournalBench.h"
#include "OutilsBench.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 20;
    const int lignes = argc > 2 ? atoi(argv[2]) : 1000000;
    const QString nom = QStringLiteral("BENCH_SQL_JOURNAL");
    double rapport = 0;
    {
        TData1 d;
        NouvelleBase(d, nom);
        RemplirJournal(nom, lignes);

        // The screen's default period: the last seven days up to the newest line.
        const QDate fin = d.Valeur(QStringLiteral("SELECT max(date_action)::date FROM dbo.journal_audit")).toDate();
        const TParametres p{DateSQL(fin.addDays(-7)), DateSQL(fin), QStringLiteral(""), QStringLiteral("")};
        const QString filtre = QStringLiteral(
            " WHERE date_action >= :p0 AND date_action < CAST(:p1 AS date) + 1 AND (:p2 = '' OR table_nom = :p2)"
            " AND (:p3 = '' OR action = :p3) ORDER BY id DESC LIMIT 5000");
        auto vue = [&](int) {
            const int n0 = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.V_Journal_Audit") + filtre, p)->NbLignes();
            if (n0 != 5000)
                qFatal("V_Journal_Audit : %d lignes au lieu de 5000", n0);
        };
        auto table = [&](int) {
            const int n0 = d.Ouvrir(QStringLiteral("SELECT * FROM dbo.journal_audit") + filtre, p)->NbLignes();
            if (n0 != 5000)
                qFatal("journal_audit : %d lignes au lieu de 5000", n0);
        };
        vue(0), table(0);
        rapport = RapportAlterne(n, 2, vue, table);
    }
    SupprimerBase(nom);
    printf("V_Journal_Audit, 5000 lignes les plus récentes sur %d / table nue : %.2f  (objectif <= 2 ; %d lectures de chaque)\n",
           lignes, rapport, n);
    return 0;
}
