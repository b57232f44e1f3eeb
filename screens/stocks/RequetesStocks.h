#pragma once
// Statements the stocks screen sends. Parameters are positional (:p0, :p1...), dates
// travel as "yyyy-mm-dd" text; nothing typed by the user is ever part of the text.
#include <QString>

namespace RequetesStocks {

// Stock day that the 06:00 count at instant :p0 closes: the operational date of that
// instant, minus one day (the shift hours are the server's).
inline const QString JourneeParDefaut = QStringLiteral(
    "SELECT c.date_operationnelle - 1 FROM dbo.F_Contexte_Poste(CAST(:p0 AS timestamp)) c");

// One product's stock day :p1: previous closing stocks (counted where counted) and
// breakage total, the flows since the previous recorded day, and the stored entry if any
// with the name of who last saved it.
inline const QString JourProduit = QStringLiteral(
    "WITH prev AS (SELECT s.date_operationnelle AS d, coalesce(s.inv_conforme, s.theo_conforme) AS c, "
    "coalesce(s.inv_2c, s.theo_2c) AS c2, coalesce(s.inv_recyclage, s.theo_recyclage) AS r, s.cumul_casses AS k "
    "FROM dbo.stock_journees s WHERE s.produit_id = :p0 AND s.date_operationnelle < CAST(:p1 AS date) "
    "ORDER BY s.date_operationnelle DESC LIMIT 1) "
    "SELECT coalesce(prev.c, 0) AS pc, coalesce(prev.c2, 0) AS p2, coalesce(prev.r, 0) AS pr, coalesce(prev.k, 0) AS pk, "
    "f.*, j.id, j.nb_declasses_2c, j.nb_casses, j.inv_conforme, j.inv_2c, j.inv_recyclage, j.observation, "
    "coalesce(j.modifie_par_nom, j.saisi_par_nom) AS par, coalesce(j.modifie_le, j.saisi_le) AS le "
    "FROM (SELECT 1 AS x) z LEFT JOIN prev ON true "
    "CROSS JOIN LATERAL dbo.F_Flux_Stock(CAST(:p0 AS integer), prev.d, CAST(:p1 AS date)) f "
    "LEFT JOIN dbo.V_Stock_Journees j ON j.produit_id = :p0 AND j.date_operationnelle = CAST(:p1 AS date)");

// The 06:00 entry of one product (its own call and transaction).
inline const QString EnregistrerJour = QStringLiteral(
    "SELECT id FROM dbo.P_Enregistrer_Stock_Journee(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)");

// Whether the stock day :p0 has any alert.
inline const QString AlerteJour = QStringLiteral(
    "SELECT 1 FROM dbo.V_Alertes_Stock WHERE date_operationnelle = CAST(:p0 AS date) LIMIT 1");

// Movements of type :p0 whose operational date is within :p1 .. :p2, newest first.
inline const QString ListeMouvements = QStringLiteral(
    "SELECT mouvement_id, date_heure, date_operationnelle, produit, nb_palettes, camion_ou_destination, reference, "
    "commentaire, CASE WHEN annule THEN 'Annulé : ' || coalesce(motif_annulation, '') ELSE '' END AS etat, annule, "
    "saisi_par_nom, saisi_le FROM dbo.V_Mouvements_Stock WHERE type_mouvement = :p0 "
    "AND date_operationnelle BETWEEN CAST(:p1 AS date) AND CAST(:p2 AS date) ORDER BY date_heure DESC");

// A movement (type, ISO date and time, product, pallets, truck or destination, reference,
// comment, operation identifier); a repeated identifier returns the stored movement.
inline const QString AjouterMouvement = QStringLiteral(
    "SELECT mouvement_id FROM dbo.P_Ajouter_Mouvement_Stock(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7)");

// Cancellation of a movement (type, id, reason).
inline const QString AnnulerMouvement = QStringLiteral("SELECT dbo.P_Annuler_Mouvement_Stock(:p0, :p1, :p2)");

inline const QString StockCourant = QStringLiteral(
    "SELECT produit_id, stock_conforme, stock_2c, stock_recyclage, cumul_casses FROM dbo.V_Stock_Courant");

inline const QString Historique = QStringLiteral(
    "SELECT date_operationnelle, date_inventaire, produit, prec_conforme, transferes_depilage, charges_camion, "
    "nb_declasses_2c, nb_casses, theo_conforme, inv_conforme, ecart_conforme, theo_2c, inv_2c, ecart_2c, "
    "theo_recyclage, inv_recyclage, ecart_recyclage, cumul_casses, alerte, observation, saisi_par_nom, "
    "coalesce(modifie_le, saisi_le) AS maj FROM dbo.V_Stock_Journees ORDER BY date_operationnelle DESC, produit");

inline const QString Alertes = QStringLiteral(
    "SELECT date_operationnelle, date_inventaire, produit, categorie, theorique, physique, ecart, message "
    "FROM dbo.V_Alertes_Stock ORDER BY date_operationnelle DESC, produit");

} // namespace RequetesStocks
