#include "ui/ExportContenu.h"
#include "ui/Grille.h"

#include <QHeaderView>

TContenuExport::TContenuExport(TGrille *grille) : Modele(grille->Modele())
{
    const QHeaderView *h = grille->Vue()->header();
    for (int c : grille->ColonnesAffichees()) {
        const TModeleGrille::TColonne &col = Modele->Colonne(c);
        TColonneExport e;
        e.colonne = c;
        e.largeur = h->sectionSize(c);
        e.texte = col.Genre == TGenreValeur::Texte && !col.Identifiant;
        e.gras = col.Genre == TGenreValeur::Nombre && !col.Identifiant && col.Definition.Format == QLatin1String("P");
        Colonnes.append(e);
        LignesResume = qMax(LignesResume, int(col.Definition.Resumes.size()));
    }
    Pied = LignesResume > 0;
    NiveauxGroupes = int(Modele->ColonnesGroupes().size());

    // Depth-first walk: every group expanded.
    std::function<void(const QModelIndex &, int)> parcourir = [&](const QModelIndex &parent, int niveau) {
        for (int r = 0; r < Modele->rowCount(parent); ++r) {
            const QModelIndex i = Modele->index(r, 0, parent);
            TLigneExport l;
            l.index = i;
            l.niveau = niveau;
            l.groupe = Modele->EstGroupe(i);
            l.ligne = Modele->LigneSource(i);
            Lignes.append(l);
            if (l.groupe)
                parcourir(i, niveau + 1);
        }
    };
    parcourir(QModelIndex(), 0);
}

QString TContenuExport::Titre(int k) const { return Modele->TitreColonne(Colonnes.at(k).colonne); }

QString TContenuExport::Texte(const TLigneExport &l, int k) const
{
    return l.groupe ? QString() : Modele->Texte(l.ligne, Colonnes.at(k).colonne);
}

QString TContenuExport::TexteGroupe(const TLigneExport &l) const { return Modele->TexteGroupe(l.index); }

QVariant TContenuExport::Resume(const QModelIndex &groupe, int k, int rang, TResume *genre) const
{
    const TModeleGrille::TColonne &col = Modele->Colonne(Colonnes.at(k).colonne);
    if (rang >= col.Definition.Resumes.size())
        return QVariant();
    const TResume r = col.Definition.Resumes.at(rang);
    if (genre)
        *genre = r;
    return Modele->ValeurResume(groupe, Colonnes.at(k).colonne, r);
}

bool TContenuExport::PremiereAvecResume() const
{
    return !Colonnes.isEmpty() && !Modele->Colonne(Colonnes.first().colonne).Definition.Resumes.isEmpty();
}
