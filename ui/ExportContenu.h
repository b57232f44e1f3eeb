#pragma once
// What an export shows of a grid: the displayed columns with their widths, and the
// rows in display order with every group expanded.
#include "core/Formats.h"

#include <QModelIndex>
#include <functional>
#include <QVector>

class TGrille;
class TModeleGrille;

struct TColonneExport {
    int colonne = -1; // logical column of the model
    int largeur = 80; // pixels on screen
    bool texte = true; // left-aligned text (otherwise centred)
    bool gras = false; // percentage columns
};

struct TLigneExport {
    QModelIndex index; // row's index in the model (a group row or a data row)
    bool groupe = false;
    int niveau = 0;    // depth (0 = outermost)
    int ligne = -1;    // data row of the data set
};

class TContenuExport {
public:
    explicit TContenuExport(TGrille *grille);

    const TModeleGrille *Modele;
    QVector<TColonneExport> Colonnes;
    QVector<TLigneExport> Lignes;
    int NiveauxGroupes = 0;
    int LignesResume = 0; // lines of summaries (most summaries on one column)
    bool Pied = false;    // footer shown

    QString Titre(int k) const;                 // caption of displayed column k
    QString Texte(const TLigneExport &l, int k) const;
    QString TexteGroupe(const TLigneExport &l) const;
    // Summary number `rang` of column k over a group (invalid index = all rows).
    QVariant Resume(const QModelIndex &groupe, int k, int rang, TResume *genre = nullptr) const;
    // Whether the first displayed column carries summaries (then a group caption
    // takes a line of its own).
    bool PremiereAvecResume() const;
};
