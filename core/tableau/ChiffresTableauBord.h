#pragma once
// The tiles' figures of the dashboard for one filter: the four statements of
// RequetesTableauBord.h run through the caller's reader, and the values the tiles show
// taken from their rows (the stock tiles add up the products' current stock). The
// dashboard screen and the web server both read their figures here.
#include "core/tableau/RequetesTableauBord.h"
#include "data/JeuDonnees.h"

#include <functional>

// Runs a statement with positional parameters (":p0"...) and returns its rows.
using TLecteurTableauBord = std::function<TJeuDonnees(const QString &sql, const QVariantList &parametres)>;

// Tables whose changes move the tiles.
const QStringList &TablesTuilesTableauBord();

struct TChiffresTableauBord {
    QStringList Produits;   // codes of the active products, in the order of the per-product figures
    TJeuDonnees Production; // fab, fab_l1 ... dep_v, fab_p<i>, def_p<i>, dep_p<i>
    TJeuDonnees Expeditions; // exp, nb, exp_p<i>
    TJeuDonnees Stocks;     // one row per active product: produit, stock_conforme, stock_2c ...
    TJeuDonnees Controle;   // cm, cs, alertes, attente, nb, nbv

    // A figure of one statement by its name (Null when it has no such column or no row);
    // both the shipment and the control statements have an "nb".
    static QVariant Valeur(const TJeuDonnees &jeu, const QString &nom);
    QVariant Prod(const QString &nom) const { return Valeur(Production, nom); }
    QVariant Exp(const QString &nom) const { return Valeur(Expeditions, nom); }
    QVariant Ctrl(const QString &nom) const { return Valeur(Controle, nom); }
    // The figure `prefixe` + i of each product i ("fab_p", "def_p", "dep_p" of the
    // production, "exp_p" of the shipments).
    QVector<QVariant> ParProduit(const TJeuDonnees &jeu, const QString &prefixe) const;
    // Sum of a current-stock column over the products (Null when every value is Null).
    QVariant SommeStock(const QString &colonne) const;
    // Codes of the products of the stock rows and their values of a column.
    QStringList ProduitsStock() const;
    QVector<QVariant> ColonneStock(const QString &colonne) const;
};

// Runs every statement first, so that a failure returns nothing half read.
TChiffresTableauBord LireChiffresTableauBord(const TFiltreTableauBord &filtre, const QStringList &produits,
                                             const TLecteurTableauBord &lire);
