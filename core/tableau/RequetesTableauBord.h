#pragma once
// The dashboard's statements: the filter condition bound to five parameters (start,
// end, shift, team, product), the tiles' sums, and the lines of figures per product.
// Product codes always travel as parameter values after the five of the filter (the
// filter is written first: parameters are numbered in order of first use).
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct TFiltreTableauBord {
    QDate Du;
    QDate Au;
    QString Poste;   // "", "M", "A" or "N"
    QString Equipe;  // "" or the team letter
    QString Produit; // "" or the product code

    // p0 .. p4 in that order; dates as "yyyy-mm-dd", no filter as ''.
    QVariantList Parametres() const;
};

// " date_operationnelle BETWEEN :p0 AND :p1 AND ..." for a source with or without a
// product column; the values always travel as parameters.
QString ConditionTableauBord(bool avecProduit);
// Date and product condition of the sources that have no shift or team.
QString ConditionDateProduit();

// Production tiles on V_Indicateurs: fab, fab_l1 ... dep_v, then fab_p<i>, def_p<i>,
// dep_p<i> for the product bound to :p<5+i>.
QString RequeteTuilesProduction(int nbProduits);
// Loadings of the period (product filter only): exp, nb, exp_p<i>.
QString RequeteTuilesExpeditions(int nbProduits);
// Current stock of every active product (no filter applies).
QString RequeteTuilesStocks();
// Weighted breakage (cm, cs), alerts of the period, files waiting for management
// whatever their date (attente), files of the period (nb) and validated ones (nbv).
QString RequeteTuilesControle();

// Codes of the shift list "Tous", "Matin", "Après-midi", "Nuit" by index.
QString CodePosteListe(int index);

// "B08 : 12 480     B12 : 9 216": each product's code and figure ("-" for none).
QString LigneParProduit(const QStringList &codes, const QVector<QVariant> &valeurs, int decimales = 0,
                        const QString &separateur = QStringLiteral(" : "),
                        const QString &entre = QStringLiteral("     "));
