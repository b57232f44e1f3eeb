#include "core/etats/MiseEnPageEtat.h"

QVector<TPageImprimee> PaginerEtat(const TModeleEtat &m, int lignes, double hauteurPage)
{
    auto indice = [&m](TGenreBande g) {
        for (int i = 0; i < m.Bandes.size(); ++i)
            if (m.Bandes.at(i).Genre == g)
                return i;
        return -1;
    };
    const int titre = indice(TGenreBande::Titre), entete = indice(TGenreBande::EntetePage),
              donnees = indice(TGenreBande::Donnees), resume = indice(TGenreBande::Resume),
              pied = indice(TGenreBande::PiedPage);
    const double hPied = pied >= 0 ? m.Bandes.at(pied).Hauteur : 0;
    const double bas = hauteurPage - hPied; // content stops here

    QVector<TPageImprimee> pages;
    double y = 0;
    bool pageVide = true; // nothing but the page header yet
    auto nouvellePage = [&] {
        pages.append(TPageImprimee{});
        y = 0;
        if (entete >= 0) {
            pages.last().Bandes.append(TPlacementBande{entete, -1, y});
            y += m.Bandes.at(entete).Hauteur;
        }
        pageVide = true;
    };
    auto placer = [&](int bande, int ligne) {
        const double h = m.Bandes.at(bande).Hauteur;
        if (y + h > bas && !pageVide)
            nouvellePage();
        pages.last().Bandes.append(TPlacementBande{bande, ligne, y});
        y += h;
        pageVide = false;
    };

    pages.append(TPageImprimee{});
    if (titre >= 0) {
        pages.last().Bandes.append(TPlacementBande{titre, -1, 0});
        y = m.Bandes.at(titre).Hauteur;
    }
    if (entete >= 0) {
        pages.last().Bandes.append(TPlacementBande{entete, -1, y});
        y += m.Bandes.at(entete).Hauteur;
    }
    if (donnees >= 0)
        for (int l = 0; l < lignes; ++l)
            placer(donnees, l);
    if (resume >= 0)
        placer(resume, -1);
    if (pied >= 0)
        for (TPageImprimee &p : pages)
            p.Bandes.append(TPlacementBande{pied, -1, bas});
    return pages;
}
