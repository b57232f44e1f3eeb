#pragma once
// The statements the production file screen reads a file with, in one place: the screen
// runs them and the benchmark runs the same ones bare. Parameters: :p0 the file id,
// :p1 the line, dryer or unstacking line, :p2 the segment number.
#include <QString>

namespace DossierSql {

// The file's row of V_Dossiers with its shift's times (header).
inline QString Entete()
{
    return QStringLiteral("SELECT d.*, to_char(p.heure_debut, 'HH24:MI') AS debut, to_char(p.heure_fin, 'HH24:MI') AS fin "
                          "FROM dbo.V_Dossiers d JOIN dbo.postes p ON p.code = d.poste_code WHERE d.id = :p0");
}

// The file's status and whether it may still be changed (the header's part a save can move).
inline QString EtatEntete()
{
    return QStringLiteral("SELECT d.statut, s.libelle AS statut_libelle, s.modifiable FROM dbo.dossiers_production d "
                          "JOIN dbo.statuts_dossier s ON s.code = d.statut WHERE d.id = :p0");
}

// The segments in force of a moulding line, in segment order.
inline QString Segments()
{
    return QStringLiteral("SELECT id, ordre, produit, to_char(heure_changement, 'HH24:MI') AS heure "
                          "FROM dbo.V_Fabrication WHERE dossier_id = :p0 AND ligne = :p1 ORDER BY ordre");
}

// One segment's record.
inline QString Segment()
{
    return QStringLiteral("SELECT * FROM dbo.V_Fabrication WHERE dossier_id = :p0 AND ligne = :p1 AND ordre = :p2");
}

// Every active product with its record of the dryer (when any) and the racks loaded by the
// line's moulding of that product, most recently changed first.
inline QString Sechoir()
{
    return QStringLiteral(
        "SELECT p.id AS produit_id, p.code, s.nb_claies_dechargees, s.q_sortie_sechoir, s.q_apres_tri, "
        "s.casse_sechoir_pct, s.anomalie_sechoir, s.observation, s.saisi_le, s.saisi_par_nom, s.modifie_le, "
        "s.modifie_par_nom, s.id AS sechage_id, "
        "(SELECT sum(f.nb_claies_chargees) FROM dbo.fabrication f WHERE f.dossier_id = :p0 AND f.ligne = :p1 "
        "AND f.produit_id = p.id AND NOT f.annule) AS claies_fab "
        "FROM dbo.produits p LEFT JOIN dbo.V_Sechage s ON s.produit_id = p.id AND s.dossier_id = :p0 AND s.sechoir = :p1 "
        "WHERE p.actif ORDER BY coalesce(s.modifie_le, s.saisi_le) DESC NULLS LAST, p.code");
}

// An unstacking line's records, most recently changed first.
inline QString Depilage()
{
    return QStringLiteral("SELECT * FROM dbo.V_Depilage WHERE dossier_id = :p0 AND ligne = :p1 "
                          "ORDER BY coalesce(modifie_le, saisi_le) DESC");
}

// The kiln exits in force.
inline QString Sorties()
{
    return QStringLiteral("SELECT id, four, produit, nb_wagons, ref_briques_par_wagon, nb_briques, ref_tonnage_wagon, tonnage, "
                          "saisi_par_nom, saisi_le, modifie_par_nom, modifie_le FROM dbo.V_Sorties_Fours "
                          "WHERE dossier_id = :p0 AND NOT annule ORDER BY four, id");
}

// Totals of each kiln and of both, and the count of cancelled exits.
inline QString TotauxFours()
{
    return QStringLiteral("SELECT wagons_four1, briques_four1, tonnage_four1, wagons_four2, briques_four2, tonnage_four2, "
                          "wagons_total, briques_total, tonnage_total, "
                          "(SELECT count(*) FROM dbo.sorties_fours s WHERE s.dossier_id = :p0 AND s.annule) AS nb_annulees "
                          "FROM dbo.V_Dossiers WHERE id = :p0");
}

// The control list, as the server computes it.
inline QString Controle()
{
    return QStringLiteral("SELECT ordre, rubrique, niveau, message FROM dbo.F_Controle_Dossier(:p0) ORDER BY ordre");
}

// The comments with their author, newest first.
inline QString Commentaires()
{
    return QStringLiteral("SELECT c.date_commentaire, c.type, c.section, c.texte, u.nom_complet AS auteur FROM dbo.commentaires c "
                          "LEFT JOIN dbo.utilisateurs u ON u.id = c.utilisateur_id WHERE c.dossier_id = :p0 "
                          "ORDER BY c.date_commentaire DESC");
}

// The status history, newest first.
inline QString Historique()
{
    return QStringLiteral("SELECT date_action, action, ancien_statut, nouveau_statut, utilisateur, commentaire "
                          "FROM dbo.V_Historique_Dossier WHERE dossier_id = :p0 ORDER BY date_action DESC");
}

// The readable journal of the file's entries (the file row's own changes left out: the
// status history shows them), newest first.
inline QString Journal()
{
    return QStringLiteral("SELECT date_action, utilisateur, poste_travail, rubrique, action_libelle, modifications "
                          "FROM dbo.V_Journal_Audit WHERE dossier_id = :p0 AND table_nom <> 'dossiers_production' "
                          "ORDER BY date_action DESC");
}

// Highest journal line of the file: it moves with every change of its entries, status
// and comments.
inline QString Tampon()
{
    return QStringLiteral("SELECT coalesce(max(id), 0) FROM dbo.journal_audit WHERE dossier_id = :p0");
}

} // namespace DossierSql
