#pragma once
// The two sides of the grid benchmarks, each built, laid out and painted once at a page's
// size: the toolkit's grid with its column definitions (and a grouping), and the baseline,
// the same rows in a plain QStandardItemModel shown by a QTableView (values as they come,
// Qt's own display).
#include "data/JeuDonnees.h"
#include "ui/Grille.h"
#include "ui/GrilleColonnes.h"

#include <QImage>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

// The toolkit's grid in a page, grouped by `groupe` when given (or by the definitions' "G").
struct TPageGrille {
    QWidget page;
    TVueGrille *vue = nullptr;
    TPageGrille(const TJeuDonnees &jeu, const QSize &taille, const QStringList &colonnes, const QString &groupe = {})
    {
        page.resize(taille);
        vue = CreerGrille(&page);
        vue->Modele()->Charger(jeu);
        PreparerColonnes(vue, colonnes);
        if (!groupe.isEmpty())
            vue->Modele()->Grouper(vue->Modele()->ColonneDuChamp(groupe));
        page.show();
        if (page.grab().isNull())
            qFatal("grille non dessinée");
    }
};

// Fills a plain model with the data set, shows it in a table view of the given size and
// paints it; returns the number of visible-area pixels painted (to keep the work observable).
inline qint64 AfficherVuePlate(const TJeuDonnees &jeu, const QSize &taille)
{
    QStandardItemModel modele(jeu.NbLignes(), jeu.NbColonnes());
    QStringList titres;
    for (int c = 0; c < jeu.NbColonnes(); ++c)
        titres << jeu.NomColonne(c);
    modele.setHorizontalHeaderLabels(titres);
    for (int l = 0; l < jeu.NbLignes(); ++l)
        for (int c = 0; c < jeu.NbColonnes(); ++c) {
            auto *item = new QStandardItem;
            item->setData(jeu.Valeur(l, c), Qt::DisplayRole);
            modele.setItem(l, c, item);
        }
    QTableView vue;
    vue.setModel(&modele);
    vue.resize(taille);
    vue.setAlternatingRowColors(true);
    vue.setSelectionBehavior(QAbstractItemView::SelectRows);
    vue.show();
    const QPixmap image = vue.grab();
    return qint64(image.width()) * image.height();
}
