#include "ui/GrilleColonnes.h"
#include "ui/Apparence.h"
#include "ui/Disposition.h"
#include "ui/Grille.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>

TVueGrille *CreerGrille(QWidget *parent, TRequete *source)
{
    auto *grille = new TGrille(parent, source);
    Aligner(grille, TAlignement::Client);
    return grille->Vue();
}

void PreparerColonnes(TVueGrille *vue, const QStringList &definitions)
{
    QVector<TSpecColonne> specs;
    for (const QString &s : definitions)
        specs.append(LireSpecColonne(s));
    TModeleGrille *m = vue->Modele();
    if (m->ColonnesCreees()) {
        m->MettreAJourFormats(specs);
    } else {
        // Inside a frozen screen the view is already without updates: it must stay tied
        // to its parent's state (setting it explicitly would leave it blank for good).
        const bool actif = vue->updatesEnabled();
        if (actif)
            vue->setUpdatesEnabled(false);
        m->CreerColonnes(specs);
        vue->expandAll();
        if (actif)
            vue->setUpdatesEnabled(true);
    }
    AjusterLargeurs(vue);
}

int LargeurOptimale(const TModeleGrille *m, int colonne, int lignesMax)
{
    const TModeleGrille::TColonne &col = m->Colonne(colonne);
    const QFontMetrics fm(PoliceUI(10));
    const QFontMetrics fmCellule(PoliceUI(10, col.Definition.Format == QLatin1String("P")));
    auto largeurTexte = [](const QFontMetrics &f, const QString &t) {
        int l = 0;
        for (const QString &ligne : t.split(QLatin1Char('\n')))
            l = qMax(l, f.horizontalAdvance(ligne));
        return l;
    };
    int l = largeurTexte(fm, m->TitreColonne(colonne)) + 30;
    const int n = qMin(lignesMax, m->Jeu().NbLignes());
    for (int ligne = 0; ligne < n; ++ligne)
        l = qMax(l, largeurTexte(fmCellule, m->Texte(ligne, colonne)) + 24);
    l = qMax(l, col.Definition.LargeurMin);
    l = qMin(l, 420);
    switch (col.Genre) {
    case TGenreValeur::Date:
    case TGenreValeur::DateHeure:
    case TGenreValeur::Heure: l = qMax(l, DateAvecHeure(col.Genre, col.Definition.Format) ? 150 : 110); break;
    default: l = qMax(l, 80); break;
    }
    return l;
}

void AjusterLargeurs(TVueGrille *vue)
{
    const TModeleGrille *m = vue->Modele();
    for (int c = 0; c < m->NbColonnes(); ++c)
        vue->header()->resizeSection(c, LargeurOptimale(m, c, 200));
}

void AjusterGrilles(QWidget *conteneur)
{
    if (!conteneur)
        return;
    for (TVueGrille *vue : conteneur->findChildren<TVueGrille *>())
        AjusterLargeurs(vue);
}
