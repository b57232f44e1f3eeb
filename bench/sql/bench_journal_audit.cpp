// Opening the journal screen (the 5 000 newest lines of V_Journal_Audit for the default
// period) on a journal of one million lines, against reading the same 5 000 lines of the
// bare table, on the same server and connection, in the same run.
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
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        // One line a minute, oldest first, like a plant's journal: row changes of the entry
        // tables with their JSON values and readable text, and session events.
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.journal_audit (date_action, utilisateur_id, poste_travail, table_nom, enregistrement_id,
                                           dossier_id, action, anciennes_valeurs, nouvelles_valeurs, modifications)
            SELECT localtimestamp(3) - (:p0 - g) * interval '1 minute', 1 + g % 3, 'POSTE-' || g % 7,
                   CASE WHEN g % 50 = 0 THEN 'utilisateurs' WHEN g % 3 = 0 THEN 'sechage' ELSE 'fabrication' END,
                   (g % 40000)::text, CASE WHEN g % 50 = 0 THEN NULL ELSE 1 + g / 40 END,
                   CASE WHEN g % 50 = 0 THEN 'CONNEXION' WHEN g % 20 = 0 THEN 'INSERT' ELSE 'UPDATE' END,
                   CASE WHEN g % 50 = 0 OR g % 20 = 0 THEN NULL ELSE v.ancien END,
                   CASE WHEN g % 50 = 0 THEN NULL ELSE v.nouveau END,
                   CASE WHEN g % 50 = 0 THEN NULL
                        ELSE 'Piles : ' || 100 + g % 90 || ' → ' || 101 + g % 90 || '   |   Quantité théorique : 3200 → 3360' END
            FROM generate_series(1, :p0) g
            CROSS JOIN LATERAL (SELECT format('{"id":%1$s,"dossier_id":%2$s,"ligne":1,"ordre":1,"produit_id":1,"nb_piles":%3$s,'
                       '"compteur_mouleuse_sec":20000,"heures_mouleuse":5.5556,"nb_claies_chargees":32,"compteur_coupeur":100,'
                       '"compteur_butee":60,"reference_id":1,"ref_pieces_par_coupe":32,"ref_pieces_par_claie":96,'
                       '"q_theorique":3200,"q_chargee":3072,"casse_mouleuse_pct":4.000,"annule":false,"saisi_par":2,'
                       '"saisi_le":"2024-03-01T10:00:00","modifie_par":2,"modifie_le":"2024-03-01T11:00:00"}',
                       g % 40000, 1 + g / 40, 100 + g % 90) AS ancien,
                   format('{"id":%1$s,"dossier_id":%2$s,"ligne":1,"ordre":1,"produit_id":1,"nb_piles":%3$s,'
                       '"compteur_mouleuse_sec":20000,"heures_mouleuse":5.5556,"nb_claies_chargees":32,"compteur_coupeur":105,'
                       '"compteur_butee":60,"reference_id":1,"ref_pieces_par_coupe":32,"ref_pieces_par_claie":96,'
                       '"q_theorique":3360,"q_chargee":3072,"casse_mouleuse_pct":8.571,"annule":false,"saisi_par":2,'
                       '"saisi_le":"2024-03-01T10:00:00","modifie_par":2,"modifie_le":"2024-03-01T11:05:00"}',
                       g % 40000, 1 + g / 40, 101 + g % 90) AS nouveau) v)"),
                   {lignes});
        proprietaire.Executer(QStringLiteral("VACUUM ANALYZE dbo.journal_audit"));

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
