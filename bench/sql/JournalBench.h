#pragma once
// A plant's audit journal for the benchmarks: `lignes` lines, one a minute up to now,
// oldest first: row changes of the entry tables with their JSON values and readable
// text, and session events. Written as the owner role (the software's login may not).
#include "OutilsBench.h"

inline void RemplirJournal(const QString &base, int lignes)
{
    TData1 d;
    ConnecterProprietaire(d, base);
    d.Executer(QStringLiteral(R"(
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
    d.Executer(QStringLiteral("VACUUM ANALYZE dbo.journal_audit"));
}
