#pragma once
// Limits of the values typed in the screens: the same table as the server's view
// dbo.V_Limites_Saisie, which refuses whatever falls outside them; the fields stop there
// before sending. A test compares this table with the server's, row by row.
//   Counts and decimals: the range allowed. Texts: the minimum number of visible
//   characters and the maximum length (that of the column).
#include <cstring>

struct TLimiteSaisie {
    const char *Cle;
    double Min;
    double Max;
};

inline constexpr TLimiteSaisie LIMITES_SAISIE[] = {
    {"ORDRE_SEGMENT", 1, 20},
    {"NB_PILES", 0, 1000},
    {"COMPTEUR_MOULEUSE", 0, 28800},
    {"CLAIES_CHARGEES", 0, 10000},
    {"COMPTEUR_COUPEUR", 0, 100000},
    {"COMPTEUR_BUTEE", 0, 100000},
    {"CLAIES_DECHARGEES", 0, 10000},
    {"PALETTES_DEPILEES", 0, 10000},
    {"PALETTES_RECYCLER", 0, 10000},
    {"NB_WAGONS", 1, 200},
    {"PALETTES_MOUVEMENT", 1, 10000},
    {"DECLASSES_2C", 0, 100000},
    {"CASSES", 0, 100000},
    {"INV_CONFORME", 0, 1000000},
    {"INV_2C", 0, 1000000},
    {"INV_RECYCLAGE", 0, 1000000},
    {"PIECES_PAR_COUPE", 1, 200},
    {"PIECES_PAR_CLAIE", 1, 500},
    {"PIECES_PAR_BUTEE", 1, 200},
    {"PIECES_PAR_PALETTE", 1, 2000},
    {"BRIQUES_PAR_WAGON", 1, 20000},
    {"PILES_PAR_WAGON", 1, 100},
    {"POIDS_BRIQUE_KG", 0.001, 100},
    {"DUREE_ROTATION", 1, 30},
    {"JOURS_GENERATION", 1, 366},
    {"OBSERVATION", 0, 500},
    {"COMMENTAIRE", 0, 1000},
    {"SECTION", 0, 30},
    {"MOTIF_ANNULATION", 3, 300},
    {"MOTIF_ANNULATION_SORTIE", 1, 300},
    {"MOTIF_REOUVERTURE", 3, 1000},
    {"MOTIF_CALENDRIER", 3, 300},
    {"MOTIF_REFERENCE", 1, 200},
    {"CAMION", 0, 50},
    {"DESTINATION", 1, 100},
    {"COMMENTAIRE_MOUVEMENT", 0, 500},
    {"REFERENCE_MOUVEMENT", 0, 50},
    {"LOGIN", 1, 50},
    {"NOM_COMPLET", 1, 100},
    {"MOT_DE_PASSE", 4, 50},
    {"NOM_EQUIPE", 1, 100},
    {"CHEF_EQUIPE", 0, 100},
    {"LIBELLE_EQUIPEMENT", 1, 50},
    {"DESIGNATION_PRODUIT", 1, 100},
    {"CLE_PARAMETRE", 1, 50},
    {"VALEUR_PARAMETRE", 0, 200},
    {"CODE_MODELE", 1, 60},
    {"LIBELLE_MODELE", 1, 200},
    {"DOSSIER_ARCHIVE", 0, 300},
    {"PARAMETRE_DEMANDE", 0, 400},
};

// The limit of a key; an unknown key is a programming error, answered with 0..0.
inline const TLimiteSaisie &LimiteSaisie(const char *cle)
{
    static const TLimiteSaisie inconnue{"", 0, 0};
    for (const TLimiteSaisie &l : LIMITES_SAISIE)
        if (std::strcmp(l.Cle, cle) == 0)
            return l;
    return inconnue;
}

// Largest value (or length) of a key, as the fields take it.
inline int MaxSaisie(const char *cle) { return static_cast<int>(LimiteSaisie(cle).Max); }
