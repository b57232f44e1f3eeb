// The list of production files (V_Dossiers over a 30-day period, with every total and
// weighted rate) on ten years of complete files, against a bare indexed 30-day select
// of dossiers_production, on the same server and connection, in the same run.
#include "OutilsBench.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 50;
    const QString nom = QStringLiteral("BENCH_SQL_DOSSIERS");
    double rapport = 0;
    TTempsMoyens moyens;
    {
        TData1 d;
        NouvelleBase(d, nom);
        TData1 proprietaire;
        ConnecterProprietaire(proprietaire, nom);
        // Ten years of files (three shifts a day), each with two segments on line 1, one on
        // line 2, both dryers, both unstacking lines and six kiln exits. Loaded in bulk: the
        // production tables' triggers are off meanwhile (no journal of the generated rows).
        const QStringList tables{QStringLiteral("dossiers_production"), QStringLiteral("fabrication"),
                                 QStringLiteral("sechage"), QStringLiteral("depilage"), QStringLiteral("sorties_fours")};
        for (const QString &t : tables)
            proprietaire.Executer(QStringLiteral("ALTER TABLE dbo.%1 DISABLE TRIGGER USER").arg(t));
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code, statut, cree_par,
                                                 valide_chef_par, valide_chef_le, valide_direction_par, valide_direction_le)
            SELECT date '2016-01-01' + k, p, 1 + (k + p) % 4, 'R1', 'VALIDATED_DIRECTION', 1,
                   1, date '2016-01-01' + k + time '23:00', 1, date '2016-01-01' + k + 1
            FROM generate_series(0, date '2025-12-31' - date '2016-01-01') k, generate_series(1, 3) p)"));
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.fabrication (dossier_id, ligne, ordre, heure_changement, produit_id, nb_piles, compteur_mouleuse_sec,
                   nb_claies_chargees, compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe,
                   ref_pieces_par_claie, q_theorique, q_chargee, casse_mouleuse_pct, saisi_par)
            SELECT d.id, s.ligne, s.ordre, s.heure, s.produit, 100 + d.id % 50, 10000, 30, 100, 60, s.produit,
                   s.coupe, s.claie, 100 * s.coupe, 30 * s.claie, round((100 * s.coupe - 30 * s.claie) * 100.0 / (100 * s.coupe), 3), 1
            FROM dbo.dossiers_production d
            CROSS JOIN (VALUES (1, 1, NULL::time, 1, 32, 96), (1, 2, time '10:30', 2, 24, 72), (2, 1, NULL, 1, 32, 96))
                 AS s (ligne, ordre, heure, produit, coupe, claie))"));
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_chargees, nb_claies_dechargees,
                   compteur_butee_utilise, reference_id, ref_pieces_par_claie, ref_pieces_par_butee, q_sortie_sechoir,
                   q_apres_tri, casse_sechoir_pct, saisi_par)
            SELECT d.id, s.n, 1, 30, 30, 55, 1, 96, 48, 2880, 2640, 8.333, 1
            FROM dbo.dossiers_production d CROSS JOIN (VALUES (1), (2)) AS s (n))"));
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.depilage (dossier_id, ligne, produit_id, nb_palettes, nb_palettes_recycler, reference_id,
                   ref_pieces_par_palette, nb_briques, saisi_par)
            SELECT d.id, s.n, 1, 40, 2, 1, 176, 7040, 1
            FROM dbo.dossiers_production d CROSS JOIN (VALUES (1), (2)) AS s (n))"));
        proprietaire.Executer(QStringLiteral(R"(
            INSERT INTO dbo.sorties_fours (dossier_id, four, produit_id, nb_wagons, reference_id, ref_briques_par_wagon,
                   ref_tonnage_wagon, nb_briques, tonnage, op_guid, annule, saisi_par)
            SELECT d.id, 1 + s.k % 2, 1, 4, 1, 6912, 27.648, 27648, 110.592, gen_random_uuid(), s.k = 5, 1
            FROM dbo.dossiers_production d CROSS JOIN generate_series(0, 5) AS s (k))"));
        for (const QString &t : tables)
            proprietaire.Executer(QStringLiteral("ALTER TABLE dbo.%1 ENABLE TRIGGER USER").arg(t));
        // The files' totals the triggers would have kept.
        proprietaire.Executer(QStringLiteral("SELECT dbo.P_Calculer_Totaux_Dossiers()"));
        // A database in service has been vacuumed: visibility maps set, statistics current.
        proprietaire.Executer(QStringLiteral("VACUUM ANALYZE dbo.dossiers_production, dbo.fabrication, dbo.sechage, dbo.depilage, "
                                  "dbo.sorties_fours, dbo.dossiers_totaux"));

        // The list screen's query for one month, every shift and status (as the screen sends
        // it: an open filter only compares its parameter with itself), and the bare file
        // rows of the same month.
        const TParametres p{QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"), QString(), QString()};
        auto vue = [&](int) {
            if (d.Ouvrir(QStringLiteral("SELECT * FROM dbo.V_Dossiers WHERE date_operationnelle BETWEEN :p0 AND :p1 "
                                        "AND CAST(:p2 AS text) = :p2 AND CAST(:p3 AS text) = :p3 "
                                        "ORDER BY date_operationnelle DESC, poste_code"),
                         p)->NbLignes() != 90)
                qFatal("V_Dossiers : nombre de lignes inattendu");
        };
        auto table = [&](int) {
            if (d.Ouvrir(QStringLiteral("SELECT * FROM dbo.dossiers_production WHERE date_operationnelle BETWEEN :p0 AND :p1 "
                                        "ORDER BY date_operationnelle DESC, poste_id"),
                         {p.at(0), p.at(1)})->NbLignes() != 90)
                qFatal("dossiers_production : nombre de lignes inattendu");
        };
        for (int i = 0; i < 10; ++i) // warm-up: the statements' plans settle after their first runs
            vue(i), table(i);
        rapport = RapportAlterne(n, 5, vue, table, &moyens);
    }
    SupprimerBase(nom);
    printf("V_Dossiers sur 30 jours (10 ans de dossiers) / sélection indexée de dossiers_production : %.2f  (objectif <= 2 ; %d lectures de chaque ; %.3f ms / %.3f ms)\n",
           rapport, n, moyens.mesure, moyens.reference);
    return 0;
}
