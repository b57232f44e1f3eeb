#include "core/etats/ColonnesRapports.h"

const QStringList &ColonnesProduction()
{
    static const QStringList c = {
        "periode|Du|D", "periode_fin|Au|D", "produit|Produit", "fabriquees|Briques fabriquées|N0|S", "piles|Piles|N0|S",
        "heures_moulage|Moulage (h)|N2|S", "coupes|Coupes|N0|S", "q_theorique|Qté théorique|N0|S",
        "claies_chargees|Claies chargées|N0|S", "q_chargee|Qté chargée|N0|S", "casse_moulage_pct|Casse moulage|P",
        "claies_dechargees|Claies déchargées|N0|S", "q_sortie_sechoir|Qté sortie séchoir|N0|S",
        "q_apres_tri|Qté après tri|N0|S", "casse_sechoir_pct|Casse séchoir|P", "wagons|Wagons|N0|S",
        "defournees|Briques défournées|N0|S", "tonnage|Tonnage (t)|N3|S"};
    return c;
}

const QStringList &ColonnesStocks()
{
    static const QStringList c = {
        "periode|Du|D", "periode_fin|Au|D", "produit|Produit", "palettes_depilees|Palettes dépilées|N0|S",
        "palettes_recycler|À recycler|N0|S", "palettes_transferees|Transférées expédition|N0|S",
        "palettes_camion|Chargées camion|N0|S", "theo_conforme|Stock conforme théo.|N0",
        "inv_conforme|Stock conforme phys.|N0", "theo_2c|2e choix théo.|N0", "inv_2c|2e choix phys.|N0",
        "theo_recyclage|Recyclage théo.|N0", "inv_recyclage|Recyclage phys.|N0", "ecarts|Écarts d'inventaire|N0|S",
        "casses|Casses période|N0|S", "cumul_casses|Cumul des casses|N0"};
    return c;
}
