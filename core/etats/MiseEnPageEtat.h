#pragma once
// Pagination of a report: which band instances go on which page and where. Pure
// arithmetic on band heights (QtCore only); the renderer draws what it is given.
#include "core/etats/ModeleEtat.h"

#include <QVector>

// One band printed on a page.
struct TPlacementBande {
    int Bande = -1; // index in TModeleEtat::Bandes
    int Ligne = -1; // data row for the data band, -1 otherwise
    double Y = 0;   // top, in units from the top of the printable area
};

struct TPageImprimee {
    QVector<TPlacementBande> Bandes;
};

// Lays out `lignes` rows on pages whose printable height is `hauteurPage` units:
// the title band at the top of the first page, the page header at the top of every
// page (under the title on the first), one data band per row, the summary after the
// last row, the page footer at the bottom of every page. A band that does not fit
// above the footer starts a new page; a band taller than an empty page is printed
// anyway (cut), so that the layout always ends.
QVector<TPageImprimee> PaginerEtat(const TModeleEtat &modele, int lignes, double hauteurPage);
