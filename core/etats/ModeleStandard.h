#pragma once
// The standard report template, built from the column definitions of the grids when
// no template is stored for a report. QtCore only.
#include "core/etats/ModeleEtat.h"

#include <QStringList>

// One column of the standard template.
struct TColonne {
    QString Champ;
    QString Titre;  // the field name when the definition gives none
    QString Format; // "D", "P", "N0".."N9", or anything else for text
    bool Somme = false;
    double Poids = 1; // 1.25 for "D", 1.0 for another format, 0.85 without format
};

// Columns of "field|caption|format|flags" definitions; a total only when the flags are
// exactly "S" (without regard to case).
QVector<TColonne> ColonnesEtat(const QStringList &definitions);

// The standard template: A4 landscape, 8 mm margins, title band ([Titre], [SousTitre]),
// page header of headings, data band "Donnees" on "Rapport", summary of totals ("Total"
// under the first column when it has none), page footer (printing date, page count).
TModeleEtat ModeleStandard(const QVector<TColonne> &colonnes);

// Horizontal alignment that a format code gives a data cell: right for numbers and
// percentages, centred otherwise.
TAlignementH AlignementFormat(const QString &format);
