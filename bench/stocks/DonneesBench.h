#pragma once
// Ten years of production for the stock and report benchmarks, in a database installed for
// the run on the local server: three files a day, both lines, dryers, kilns and unstacking
// lines, a truck loading a day per product, a stock day every day for B08 (3 650 days) and
// for the last 365 days only for B12. Loaded in bulk, then the stock chains computed once.
#include "base/Deploiement.h"
#include "data/Installation.h"
#include "data/U_Data1.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

inline constexpr int JOURS_B08 = 3650;
inline constexpr int JOURS_B12 = 365;

// Drops and installs `base`, loads the data, and leaves `d` connected with the session of a
// shift chief (account "chef").
inline void PreparerBaseBench(TData1 &d, const QString &base)
{
    const QString user = Deploiement::UtilisateurSql(), pass = Deploiement::MotDePasseSql();
    {
        TData1 maitre; // databases belong to the owner role
        maitre.ConnecterProprietaire({QStringLiteral("."), QStringLiteral("postgres"), false, user, pass});
        maitre.Executer(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(base));
    }
    InstallerBase(QStringLiteral("."), base, false, user, pass);
    d.Connecter(QStringLiteral("."), base, false, user, pass);
    d.OuvrirSession(QStringLiteral("admin"), Deploiement::MotDePasseAdminInitial());
    d.Executer(QStringLiteral("SELECT * FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, 'chef', 'Chef', 3, true, 'chef1234')"));

    // Bulk load as the owner role (direct writes, triggers off meanwhile).
    TData1 proprietaire;
    proprietaire.ConnecterProprietaire({QStringLiteral("."), base, false, user, pass});
    const QStringList tables{QStringLiteral("dossiers_production"), QStringLiteral("fabrication"), QStringLiteral("sechage"),
                             QStringLiteral("depilage"), QStringLiteral("sorties_fours"), QStringLiteral("expeditions"),
                             QStringLiteral("stock_journees")};
    for (const QString &t : tables)
        proprietaire.Executer(QStringLiteral("ALTER TABLE dbo.%1 DISABLE TRIGGER USER").arg(t));
    proprietaire.Executer(QStringLiteral(R"(
WITH bornes AS (
    SELECT (SELECT c.date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant()) c) - 3650 AS d0
), p AS (SELECT * FROM bornes)
UPDATE dbo.parametres SET valeur = to_char((SELECT d0 FROM p), 'YYYY-MM-DD') WHERE cle = 'DATE_DEBUT_STOCKS';

INSERT INTO dbo.dossiers_production (date_operationnelle, poste_id, equipe_id, rotation_code, statut, cree_par)
SELECT g::date, po.id, (g::date - date '2000-01-01' + po.id) % 4 + 1, 'R1', 'DRAFT', 1
FROM generate_series(dbo.F_Debut_Stocks(), dbo.F_Debut_Stocks() + 3649, interval '1 day') g
CROSS JOIN dbo.postes po;

INSERT INTO dbo.fabrication (dossier_id, ligne, ordre, produit_id, nb_piles, compteur_mouleuse_sec, nb_claies_chargees,
        compteur_coupeur, compteur_butee, reference_id, ref_pieces_par_coupe, ref_pieces_par_claie, q_theorique, q_chargee,
        casse_mouleuse_pct, saisi_par)
SELECT d.id, l.ligne, 1, l.ligne, 90 + d.id % 20, 27000, 320 + d.id % 7, 1000, 600, r.id, r.pieces_par_coupe, r.pieces_par_claie,
       1000 * r.pieces_par_coupe, (320 + d.id % 7) * r.pieces_par_claie,
       round((1000 * r.pieces_par_coupe - (320 + d.id % 7) * r.pieces_par_claie) * 100.0 / (1000 * r.pieces_par_coupe), 3), 1
FROM dbo.dossiers_production d
CROSS JOIN (VALUES (1), (2)) l (ligne)
JOIN dbo.references_production r ON r.produit_id = l.ligne;

INSERT INTO dbo.sechage (dossier_id, sechoir, produit_id, nb_claies_chargees, nb_claies_dechargees, compteur_butee_utilise,
        reference_id, ref_pieces_par_claie, ref_pieces_par_butee, q_sortie_sechoir, q_apres_tri, casse_sechoir_pct, saisi_par)
SELECT d.id, l.n, l.n, 320, 310, 600, r.id, r.pieces_par_claie, r.pieces_par_butee, 310 * r.pieces_par_claie,
       least(600 * r.pieces_par_butee, 310 * r.pieces_par_claie), 0, 1
FROM dbo.dossiers_production d
CROSS JOIN (VALUES (1), (2)) l (n)
JOIN dbo.references_production r ON r.produit_id = l.n;

INSERT INTO dbo.sorties_fours (dossier_id, four, produit_id, nb_wagons, reference_id, ref_briques_par_wagon, ref_tonnage_wagon,
        nb_briques, tonnage, op_guid, saisi_par)
SELECT d.id, l.n, l.n, 10, r.id, r.briques_par_wagon, r.tonnage_wagon, 10 * r.briques_par_wagon, 10 * r.tonnage_wagon,
       gen_random_uuid(), 1
FROM dbo.dossiers_production d
CROSS JOIN (VALUES (1), (2)) l (n)
JOIN dbo.references_production r ON r.produit_id = l.n;

INSERT INTO dbo.depilage (dossier_id, ligne, produit_id, nb_palettes, nb_palettes_recycler, reference_id, ref_pieces_par_palette,
        nb_briques, saisi_par)
SELECT d.id, l.n, l.n, 30 + d.id % 5, d.id % 3, r.id, r.pieces_par_palette, (30 + d.id % 5) * r.pieces_par_palette, 1
FROM dbo.dossiers_production d
CROSS JOIN (VALUES (1), (2)) l (n)
JOIN dbo.references_production r ON r.produit_id = l.n;

INSERT INTO dbo.expeditions (date_heure, date_operationnelle, produit_id, nb_palettes, camion, op_guid, saisi_par)
SELECT g::date + time '10:00', g::date, p.id, 80, 'Camion', gen_random_uuid(), 1
FROM generate_series(dbo.F_Debut_Stocks(), dbo.F_Debut_Stocks() + 3649, interval '1 day') g
CROSS JOIN dbo.produits p;

INSERT INTO dbo.stock_journees (date_operationnelle, produit_id, nb_declasses_2c, nb_casses, inv_conforme, saisi_par)
SELECT g::date, 1, 1, 1, CASE WHEN extract(dow FROM g) = 1 THEN 500 END, 1
FROM generate_series(dbo.F_Debut_Stocks(), dbo.F_Debut_Stocks() + 3649, interval '1 day') g
UNION ALL
SELECT g::date, 2, 1, 1, CASE WHEN extract(dow FROM g) = 1 THEN 500 END, 1
FROM generate_series(dbo.F_Debut_Stocks() + 3650 - 365, dbo.F_Debut_Stocks() + 3649, interval '1 day') g;
)"));
    for (const QString &t : tables)
        proprietaire.Executer(QStringLiteral("ALTER TABLE dbo.%1 ENABLE TRIGGER USER").arg(t));
    proprietaire.Executer(QStringLiteral("SELECT dbo.P_Calculer_Totaux_Dossiers()")); // the files' totals
    proprietaire.Executer(QStringLiteral("VACUUM ANALYZE"));
    proprietaire.Executer(QStringLiteral("SELECT dbo.P_Recalculer_Stocks()"));
    d.FermerSession();
    d.OuvrirSession(QStringLiteral("chef"), QStringLiteral("chef1234"));
}

// Median of timings (nanoseconds).
inline double Mediane(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2.0;
}
