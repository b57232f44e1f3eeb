#pragma once
// The breakage evolution drawn as SVG by the server: one line per series of
// P_Casse_Evolution (both lines' moulding, both dryers), the period on the abscissa, the
// rate in percent on the ordinate; a Null rate breaks its line.
#include "data/JeuDonnees.h"

#include <QByteArray>
#include <QStringList>

// `titres`: the four series' captions in the page's language; `parMois` labels periods
// by month name instead of dd/mm/yyyy.
QByteArray SvgEvolution(const TJeuDonnees &evolution, bool parMois, const QStringList &titres);
