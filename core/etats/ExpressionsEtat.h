#pragma once
// Expressions of report cells and their values. QtCore only.
//
// A cell text is literal text with expressions between square brackets:
//   [Titre], [SousTitre]            report variables (the title and subtitle)
//   [Rapport."champ"]               field of the current row of the data set "Rapport"
//                                   (the quotes may be left out for plain names)
//   [SUM(<Rapport."champ">,Bande)]  aggregate over every row of the data set; also AVG,
//                                   MIN, MAX and COUNT; ",Bande" names the data band and
//                                   may be left out
//   [Date], [Time]                  date and time of printing
//   [Page#], [TotalPages#], [Line#] page number, page count, row number (from 1)
// "[[" and "]]" stand for literal brackets. Names are compared without regard to case.
// Errors (unclosed bracket, unknown function, field or variable) name the cell.
#include "data/JeuDonnees.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

struct TCelluleEtat;
struct TModeleEtat;

enum class TGenreExpression { Variable, Champ, Agregat, Date, Heure, Page, TotalPages, Ligne };
enum class TAgregat { Somme, Moyenne, Minimum, Maximum, Compte };

struct TExpressionEtat {
    TGenreExpression Genre = TGenreExpression::Variable;
    QString Nom;     // variable or field name
    TAgregat Agregat = TAgregat::Somme;
    QString Bande;   // aggregate's band name (may be empty)
    int Colonne = -1; // bound column of the data set
};

struct TSegmentEtat {
    bool Expression = false;
    QString Texte; // literal text, or the expression's source
    TExpressionEtat Expr;
};

// Splits a cell text; throws EOrmizan with the problem (without the cell's name).
QVector<TSegmentEtat> AnalyserTexteEtat(const QString &texte);

// What an expression is evaluated against.
struct TContexteEtat {
    const TJeuDonnees *Jeu = nullptr;
    QHash<QString, QString> Variables; // keys in lower case
    QDateTime Maintenant;
    int Ligne = -1; // current row, -1 outside the data band
    int Page = 1;
    int TotalPages = 1;
};

// A template's cells parsed and bound to a data set: every expression checked once.
class TEtatLie {
public:
    // Throws EOrmizan naming the cell: "Cellule « X » : ...".
    TEtatLie(const TModeleEtat &modele, const TJeuDonnees &jeu, const QStringList &variables);

    // Segments of a cell (bands and cells indexed as in the template).
    const QVector<TSegmentEtat> &Segments(int bande, int cellule) const { return FSegments.at(bande).at(cellule); }
    // Text of a cell in a context: each expression formatted by the cell's format code.
    QString Texte(int bande, int cellule, const TContexteEtat &c) const;
    // Value of a cell that is exactly one expression (Null QVariant otherwise, or when
    // the value is Null); used by the Excel export to write native numbers and dates.
    QVariant ValeurSeule(int bande, int cellule, const TContexteEtat &c, bool *seule = nullptr) const;
    QVariant Valeur(const TExpressionEtat &e, const TContexteEtat &c) const;

private:
    const TModeleEtat &FModele;
    const TJeuDonnees &FJeu;
    QVector<QVector<QVector<TSegmentEtat>>> FSegments;
    mutable QHash<QString, QVariant> FAgregats; // computed once per data set
};

// Text of one value with a cell's format code: "D" dd/mm/yyyy, "P" three decimals and
// " %", "N0".."N9" decimals with thousands separators, "DT", "H"; otherwise the value's
// own text (numbers with up to three decimals, dates dd/mm/yyyy).
QString TexteFormate(const QVariant &valeur, const QString &format);
// Number mask of a format code ("#,##0.00" for "N2", "0.000 %" for "P"), empty when the
// code is not a number format.
QString MasqueFormatEtat(const QString &format);
